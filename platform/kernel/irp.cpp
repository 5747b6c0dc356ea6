// IRPs come from a free list of packets, each with room for the deepest stack and one memory
// descriptor list, so the I/O path does not reach the C allocator once it has warmed up.
#include "platform/kernel/irp.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/kernel/irp_packet.h"

namespace lumo::kernel {
namespace {

// `irp` must stay the first member, because PacketOf turns an IRP pointer into a packet pointer
// with a plain cast. That also means only IRPs from IoAllocateIrp may reach IoFreeIrp or IrpMdl.
struct IrpPacket {
  IRP irp;
  IO_STACK_LOCATION stack[kMaximumIrpStackSize];
  MDL mdl;
  IrpPacket* nextFree;
};

struct IrpFreeList {
  std::mutex mutex;
  IrpPacket* head = nullptr;
};

IrpFreeList& TheFreeList() {
  static IrpFreeList* list = new IrpFreeList;
  return *list;
}

IrpPacket* PacketOf(PIRP irp) { return reinterpret_cast<IrpPacket*>(irp); }

[[noreturn]] void DriverFault(const char* what) {
  std::fprintf(stderr, "lumo kernel: %s\n", what);
  std::abort();
}

// A cancelled IRP whose routine asked for cancellation runs it whatever the status. Otherwise the
// cancel flag plays no part and the status picks between the success and error bits.
bool ShouldInvoke(const IO_STACK_LOCATION& location, const IRP& irp) {
  if (location.CompletionRoutine == nullptr) return false;
  if (irp.Cancel && (location.Control & SL_INVOKE_ON_CANCEL)) return true;
  if (NT_SUCCESS(irp.IoStatus.Status)) return (location.Control & SL_INVOKE_ON_SUCCESS) != 0;
  return (location.Control & SL_INVOKE_ON_ERROR) != 0;
}

// The last step of every completion: report to whoever waits, then give the packet back.
void FinishIrp(PIRP irp) {
  // Everything needed is copied first, since a freed packet can be reused by another thread at
  // once. The status block is written before the event is set, because the waiter may read it, or
  // release both, as soon as it wakes.
  const IO_STATUS_BLOCK status = irp->IoStatus;
  PIO_STATUS_BLOCK userStatus = irp->UserIosb;
  PKEVENT userEvent = irp->UserEvent;
  IoFreeIrp(irp);
  if (userStatus != nullptr) *userStatus = status;
  if (userEvent != nullptr) KeSetEvent(userEvent, IO_NO_INCREMENT, FALSE);
}

}  // namespace

PMDL IrpMdl(PIRP irp) { return &PacketOf(irp)->mdl; }

}  // namespace lumo::kernel

PIRP IoAllocateIrp(CCHAR stackSize, BOOLEAN) {
  if (stackSize < 1 || stackSize > kMaximumIrpStackSize) return nullptr;
  auto& freeList = lumo::kernel::TheFreeList();
  lumo::kernel::IrpPacket* packet = nullptr;
  {
    std::lock_guard lock(freeList.mutex);
    packet = freeList.head;
    if (packet != nullptr) freeList.head = packet->nextFree;
  }
  if (packet == nullptr) packet = new (std::nothrow) lumo::kernel::IrpPacket;
  if (packet == nullptr) return nullptr;
  *packet = {};
  IRP* irp = &packet->irp;
  irp->Type = 6;
  irp->Size = sizeof(IRP);
  irp->StackCount = stackSize;
  // The IRP starts one location above its first driver. With a stack size of 2, CurrentLocation is
  // 3 and the pointer is at stack[2]; the first IoCallDriver moves them to 2 and stack[1].
  irp->CurrentLocation = static_cast<CCHAR>(stackSize + 1);
  irp->Tail.Overlay.CurrentStackLocation = &packet->stack[stackSize];
  return irp;
}

// The packet goes to the head of the free list, not back to the heap. Its old contents remain
// until IoAllocateIrp clears it for reuse.
void IoFreeIrp(PIRP irp) {
  if (irp == nullptr) return;
  auto& freeList = lumo::kernel::TheFreeList();
  auto* packet = lumo::kernel::PacketOf(irp);
  std::lock_guard lock(freeList.mutex);
  packet->nextFree = freeList.head;
  freeList.head = packet;
}

PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT device, PVOID input,
                                   ULONG inputLength, PVOID output, ULONG outputLength,
                                   BOOLEAN internal, PKEVENT event, PIO_STATUS_BLOCK status) {
  if (device == nullptr) return nullptr;
  PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
  if (irp == nullptr) return nullptr;
  irp->UserIosb = status;
  irp->UserEvent = event;
  irp->UserBuffer = output;
  // The buffers are passed by pointer, not copied, so input and output must stay valid until the
  // request completes.
  irp->AssociatedIrp.SystemBuffer = input;
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
  next->Parameters.DeviceIoControl.IoControlCode = code;
  next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
  next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
  next->Parameters.DeviceIoControl.Type3InputBuffer = input;
  return irp;
}

NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp) {
  if (device == nullptr || irp == nullptr) return STATUS_INVALID_PARAMETER;
  // Location 1 is stack[0], the lowest there is; going further down would write in front of the
  // array.
  if (irp->CurrentLocation <= 1) lumo::kernel::DriverFault("no more IRP stack locations");
  irp->CurrentLocation--;
  irp->Tail.Overlay.CurrentStackLocation--;
  PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
  location->DeviceObject = device;
  if (location->MajorFunction > IRP_MJ_MAXIMUM_FUNCTION) {
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  // The driver may have completed the IRP by the time this returns, and so freed it. Callers
  // should rely on the returned status, not on the packet.
  return device->DriverObject->MajorFunction[location->MajorFunction](device, irp);
}

void IoCompleteRequest(PIRP irp, KPRIORITY) {
  if (irp == nullptr) return;
  if (irp->IoStatus.Status == STATUS_PENDING) {
    lumo::kernel::DriverFault("IRP completed with STATUS_PENDING");
  }
  // Walks up from the completing driver's location. With a StackCount of 2 and completion at
  // location 1, it handles locations 1 and 2 and stops at 3. The position moves up before each
  // routine runs, so the routine sees the location of the driver that set it.
  while (irp->CurrentLocation <= irp->StackCount) {
    PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
    irp->CurrentLocation++;
    irp->Tail.Overlay.CurrentStackLocation++;
    irp->PendingReturned = (location->Control & SL_PENDING_RETURNED) != 0;
    const bool above = irp->CurrentLocation <= irp->StackCount;
    if (lumo::kernel::ShouldInvoke(*location, *irp)) {
      PIO_COMPLETION_ROUTINE routine = location->CompletionRoutine;
      PVOID context = location->Context;
      // IoSetCompletionRoutine stores a routine in the location below its driver's own, so the
      // device comes from the one above. A sender with no location of its own gets null.
      PDEVICE_OBJECT device = above ? IoGetCurrentIrpStackLocation(irp)->DeviceObject : nullptr;
      // The routine has taken the IRP back and may already have freed it, so nothing here may
      // touch it again. A later IoCompleteRequest resumes from the current location.
      if (routine(device, irp, context) == STATUS_MORE_PROCESSING_REQUIRED) return;
    } else if (irp->PendingReturned && above) {
      // With no routine to run, the pending mark is carried up here. A routine that does run has
      // to check PendingReturned and mark the IRP itself.
      IoMarkIrpPending(irp);
    }
  }
  lumo::kernel::FinishIrp(irp);
}

BOOLEAN IoCancelIrp(PIRP irp) {
  if (irp == nullptr) return FALSE;
  irp->Cancel = TRUE;
  // The atomic exchange lets just one side obtain the routine: this call, or a driver clearing it
  // before completing the IRP. Cancel is set first, so a driver that installs a routine after this
  // exchange can still see the flag.
  PDRIVER_CANCEL routine = IoSetCancelRoutine(irp, nullptr);
  if (routine == nullptr) return FALSE;
  PDEVICE_OBJECT device = irp->CurrentLocation <= irp->StackCount
                              ? IoGetCurrentIrpStackLocation(irp)->DeviceObject
                              : nullptr;
  routine(device, irp);
  return TRUE;
}
