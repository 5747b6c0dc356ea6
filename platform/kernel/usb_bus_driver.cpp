/*
 * Executes the URBs that arrive in internal device-control IRPs against one port of a UsbBus and
 * completes each IRP with a USBD status and a matching NTSTATUS. Submit runs descriptor,
 * configuration, vendor and pipe-reset requests before it returns, while isochronous and bulk or
 * interrupt transfers go through a queue to a worker thread. A successful SelectConfiguration
 * builds the pipe table and the handles that later transfers and resets present to FindPipe, so it
 * has to come first. Once an IRP is queued, the worker, MarkGone and CancelQueued compete for its
 * cancel routine, and whoever takes that routine completes the IRP.
 */
#include "platform/kernel/usb_bus_driver.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/irp.h"
#include "platform/kernel/object_directory.h"
#include "platform/kernel/urb.h"
#include "platform/kernel/usb_descriptor_walk.h"

namespace lumo::kernel {
namespace {

using hardware::UsbSetup;
using hardware::UsbStatus;

// The two results each URB needs: usbd goes into the URB header and status into the IRP. Keeping
// them paired stops one from reporting success while the other reports failure.
struct UrbResult {
  USBD_STATUS usbd;
  NTSTATUS status;
};

constexpr UrbResult kUrbSuccess{USBD_STATUS_SUCCESS, STATUS_SUCCESS};
constexpr UrbResult kUrbInvalid{USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER};
constexpr UrbResult kUrbBadPipe{USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER};
constexpr UrbResult kUrbCancelled{USBD_STATUS_CANCELED, STATUS_CANCELLED};
constexpr UrbResult kUrbGone{USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED};

UrbResult FromBus(UsbStatus status) {
  switch (status) {
    case UsbStatus::kOk:
      return kUrbSuccess;
    case UsbStatus::kStall:
      return {USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL};
    case UsbStatus::kNoDevice:
      return kUrbGone;
    case UsbStatus::kNoBandwidth:
      return {USBD_STATUS_NO_BANDWIDTH, STATUS_INSUFFICIENT_RESOURCES};
  }
  // The switch has no default, so a bus status without a case of its own ends here and is reported
  // as a device that does not respond.
  return {USBD_STATUS_DEV_NOT_RESPONDING, STATUS_UNSUCCESSFUL};
}

// An MDL takes precedence over the plain buffer pointer. The result is null when neither is given,
// which the callers check against the requested length.
PVOID TransferAddress(PVOID buffer, PMDL mdl) {
  return mdl != nullptr ? MmGetSystemAddressForMdl(mdl) : buffer;
}

void InitializeListHead(PLIST_ENTRY head) { head->Flink = head->Blink = head; }
bool IsListEmpty(const LIST_ENTRY* head) { return head->Flink == head; }
// The entry must not be on another list, because its links are overwritten. Adding at the tail
// while consumers take from head->Flink gives first-in, first-out order.
void InsertTailList(PLIST_ENTRY head, PLIST_ENTRY entry) {
  entry->Flink = head;
  entry->Blink = head->Blink;
  head->Blink->Flink = entry;
  head->Blink = entry;
}
// Leaves the entry linked to itself, so removing it again changes nothing.
void RemoveEntryList(PLIST_ENTRY entry) {
  entry->Blink->Flink = entry->Flink;
  entry->Flink->Blink = entry->Blink;
  InitializeListHead(entry);
}

// The list links live inside the IRP itself, so queueing allocates nothing. Subtracting the offset
// of the ListEntry field from its address gives back the start of the IRP.
PIRP IrpOfEntry(PLIST_ENTRY entry) {
  return reinterpret_cast<PIRP>(reinterpret_cast<char*>(entry) -
                                offsetof(IRP, Tail.Overlay.ListEntry));
}

PURB UrbOf(PIRP irp) {
  return static_cast<PURB>(IoGetCurrentIrpStackLocation(irp)->Parameters.Others.Argument1);
}

// Both statuses are written before IoCompleteRequest, because after that call the IRP and its URB
// belong to the submitter again and may already be freed.
void CompleteUrb(PIRP irp, PURB urb, UrbResult result) {
  urb->UrbHeader.Status = result.usbd;
  irp->IoStatus.Status = result.status;
  irp->IoStatus.Information = 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
}

// A handle holds the generation from bit 8 up, this flag in bit 7 and a one-based pipe number
// below it. In generation 3 the second pipe is 0x302 and interface 1 is 0x381. Seven bits are left
// for the pipe number, hence the limit of 0x7F pipes.
constexpr ULONG kInterfaceHandleBit = 0x80;
constexpr size_t kMostPipes = 0x7F;

// What a transfer or reset needs to know about an endpoint. An entry's position in the pipe table
// is the low byte of its handle minus one.
struct Pipe {
  UCHAR endpoint;
  USBD_PIPE_TYPE type;
  USHORT maximumPacket;
};

class PhysicalDevice {
 public:
  PhysicalDevice(hardware::UsbBus& bus, int port) : bus_(bus), port_(port) {
    // The list head must be linked to itself before the worker starts, because the worker's first
    // wait already tests the queue for emptiness.
    InitializeListHead(&queue_);
    worker_ = std::thread([this] { RunTransfers(); });
  }

  // The worker uses the members of this object, so it has to be joined before they are destroyed.
  // Destroying a std::thread that is still joinable would also terminate the process.
  ~PhysicalDevice() { StopTransfers(); }

  // Runs the transfers queued so far, then ends the bus thread; later ones fail.
  void StopTransfers() {
    {
      // Setting the flag under the mutex keeps the worker from testing its wait condition, missing
      // the change and then sleeping through the notification.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    // After a join the thread is no longer joinable, so the destructor can call this again after
    // an explicit stop.
    if (worker_.joinable()) worker_.join();
  }

  NTSTATUS Submit(PIRP irp) {
    PURB urb = UrbOf(irp);
    if (urb == nullptr) {
      irp->IoStatus.Status = STATUS_INVALID_PARAMETER;
      IoCompleteRequest(irp, IO_NO_INCREMENT);
      return STATUS_INVALID_PARAMETER;
    }
    // The status is kept in a local because the IRP must not be read once CompleteUrb has handed
    // it back. The queued functions return early, as their IRP is completed elsewhere.
    UrbResult result;
    switch (urb->UrbHeader.Function) {
      case URB_FUNCTION_ISOCH_TRANSFER:
      case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
        return Queue(irp);
      case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
        result = GetDescriptor(urb->UrbControlDescriptorRequest);
        break;
      case URB_FUNCTION_SELECT_CONFIGURATION:
        result = SelectConfiguration(urb->UrbSelectConfiguration);
        break;
      case URB_FUNCTION_VENDOR_INTERFACE:
        result = VendorRequest(urb->UrbControlVendorClassRequest);
        break;
      case URB_FUNCTION_RESET_PIPE:
        result = ResetPipe(urb->UrbPipeRequest);
        break;
      default:
        result = {USBD_STATUS_INVALID_URB_FUNCTION, STATUS_INVALID_PARAMETER};
        break;
    }
    CompleteUrb(irp, urb, result);
    return result.status;
  }

  // Refuses further transfers and cancels those still queued. A transfer the worker has already
  // taken off the queue is not touched and finishes with the status the bus gives it.
  void MarkGone() {
    std::unique_lock lock(mutex_);
    gone_ = true;
    // Take the queued transfers whose cancellation we win; complete them outside the lock.
    LIST_ENTRY taken;
    InitializeListHead(&taken);
    while (!IsListEmpty(&queue_)) {
      PLIST_ENTRY entry = queue_.Flink;
      RemoveEntryList(entry);
      PIRP irp = IrpOfEntry(entry);
      irp->Cancel = TRUE;
      // A null return means a cancellation has already claimed the IRP, so it is left unlinked for
      // CancelQueued to complete. An IRP claimed here can reuse its list links for the local list,
      // since CancelQueued can no longer run for it.
      if (IoSetCancelRoutine(irp, nullptr) != nullptr) InsertTailList(&taken, entry);
    }
    lock.unlock();
    while (!IsListEmpty(&taken)) {
      PLIST_ENTRY entry = taken.Flink;
      RemoveEntryList(entry);
      PIRP irp = IrpOfEntry(entry);
      CompleteUrb(irp, UrbOf(irp), kUrbCancelled);
    }
  }

  static void CancelQueued(PDEVICE_OBJECT device, PIRP irp);

 private:
  NTSTATUS Queue(PIRP irp) {
    // The IRP is marked before the worker can see it, as the worker may complete it before this
    // method returns. Once it is marked, STATUS_PENDING has to be returned on every path,
    // including those that complete the IRP right here.
    IoMarkIrpPending(irp);
    std::unique_lock lock(mutex_);
    if (gone_ || stopping_) {
      // Completion can run the submitter's code, which may send another transfer and come back to
      // this non-recursive mutex, so the lock is released first.
      lock.unlock();
      CompleteUrb(irp, UrbOf(irp), kUrbGone);
      return STATUS_PENDING;
    }
    IoSetCancelRoutine(irp, CancelQueued);
    // Covers an IRP cancelled before its routine was set. If the exchange returns null,
    // CancelQueued is already on its way but waits for the mutex, so the IRP is still inserted
    // below and then unlinked there.
    if (irp->Cancel && IoSetCancelRoutine(irp, nullptr) != nullptr) {
      lock.unlock();
      CompleteUrb(irp, UrbOf(irp), kUrbCancelled);
      return STATUS_PENDING;
    }
    InsertTailList(&queue_, &irp->Tail.Overlay.ListEntry);
    lock.unlock();
    changed_.notify_all();
    return STATUS_PENDING;
  }

  void RunTransfers() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stopping_ || !IsListEmpty(&queue_); });
      // Stopping alone does not end the loop: the thread leaves only when the queue is empty too,
      // so transfers accepted earlier still run.
      if (stopping_ && IsListEmpty(&queue_)) return;
      PLIST_ENTRY entry = queue_.Flink;
      RemoveEntryList(entry);
      PIRP irp = IrpOfEntry(entry);
      // Lost to a cancellation in progress: the cancel routine completes it.
      if (IoSetCancelRoutine(irp, nullptr) == nullptr) continue;
      // The lock is not held during the transfer or the completion, so other threads can queue,
      // cancel or look up pipes while the bus is busy.
      lock.unlock();
      PURB urb = UrbOf(irp);
      UrbResult result = urb->UrbHeader.Function == URB_FUNCTION_ISOCH_TRANSFER
                             ? IsochronousTransfer(urb->UrbIsochronousTransfer)
                             : BulkTransfer(urb->UrbBulkOrInterruptTransfer);
      urb->UrbHeader.Status = result.usbd;
      irp->IoStatus.Status = result.status;
      irp->IoStatus.Information = 0;
      IoCompleteRequest(irp, IO_NO_INCREMENT);
      lock.lock();
    }
  }

  UsbStatus Control(const UsbSetup& setup, void* data, ULONG* transferred) {
    uint32_t count = 0;
    UsbStatus status = bus_.ControlTransfer(port_, setup, static_cast<uint8_t*>(data), &count);
    if (transferred != nullptr) *transferred = count;
    return status;
  }

  UrbResult GetDescriptor(URB_CONTROL_DESCRIPTOR_REQUEST& request) {
    PVOID buffer = TransferAddress(request.TransferBuffer, request.TransferBufferMDL);
    // The setup packet's length field has 16 bits. Without the clamp a request for 0x10000 bytes
    // would be cast to 0.
    const ULONG length = std::min<ULONG>(request.TransferBufferLength, 0xFFFF);
    if (buffer == nullptr && length > 0) return kUrbInvalid;
    // The value field carries the descriptor type in its high byte and the index in its low byte,
    // so type 2 with index 0 becomes 0x0200.
    const UsbSetup setup{USB_DIR_IN | USB_TYPE_STANDARD | USB_RECIPIENT_DEVICE,
                         USB_REQUEST_GET_DESCRIPTOR,
                         static_cast<uint16_t>(request.DescriptorType << 8 | request.Index),
                         request.LanguageId, static_cast<uint16_t>(length)};
    ULONG transferred = 0;
    const UsbStatus status = Control(setup, buffer, &transferred);
    request.TransferBufferLength = transferred;
    return FromBus(status);
  }

  UrbResult VendorRequest(URB_CONTROL_VENDOR_OR_CLASS_REQUEST& request) {
    PVOID buffer = TransferAddress(request.TransferBuffer, request.TransferBufferMDL);
    const ULONG length = std::min<ULONG>(request.TransferBufferLength, 0xFFFF);
    if (buffer == nullptr && length > 0) return kUrbInvalid;
    const bool in = (request.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
    // With no reserved bits set, the request type is 0xC1 for a read (0x80 | 0x40 | 0x01) and 0x41
    // for a write.
    const UsbSetup setup{
        static_cast<uint8_t>((in ? USB_DIR_IN : 0) | USB_TYPE_VENDOR | USB_RECIPIENT_INTERFACE |
                             request.RequestTypeReservedBits),
        request.Request, request.Value, request.Index, static_cast<uint16_t>(length)};
    ULONG transferred = 0;
    const UsbStatus status = Control(setup, buffer, &transferred);
    request.TransferBufferLength = transferred;
    return FromBus(status);
  }

  // A null descriptor value means unconfigure. Otherwise the configuration is set on the device,
  // then each interface entry that follows the request header is opened. The new pipes collect in
  // a local vector and are published together at the end, so FindPipe never sees a half-built
  // table.
  UrbResult SelectConfiguration(URB_SELECT_CONFIGURATION& request) {
    if (request.ConfigurationDescriptor.Value == 0) return Unconfigure();
    PUSB_CONFIGURATION_DESCRIPTOR descriptor = request.ConfigurationDescriptor.get();
    if (descriptor == nullptr || request.Hdr.Length < GET_SELECT_CONFIGURATION_REQUEST_SIZE(0)) {
      return kUrbInvalid;
    }
    const UsbSetup setConfiguration{USB_TYPE_STANDARD | USB_RECIPIENT_DEVICE,
                                    USB_REQUEST_SET_CONFIGURATION, descriptor->bConfigurationValue,
                                    0, 0};
    UrbResult result = FromBus(Control(setConfiguration, nullptr, nullptr));
    if (!NT_SUCCESS(result.status)) return result;

    const ULONG generation = NewGeneration();
    std::vector<Pipe> pipes;
    auto* at = reinterpret_cast<UCHAR*>(&request.Interface);
    const UCHAR* end = reinterpret_cast<UCHAR*>(&request) + request.Hdr.Length;
    while (end - at >= static_cast<ptrdiff_t>(InterfaceInformationLength(0))) {
      auto* entry = reinterpret_cast<USBD_INTERFACE_INFORMATION*>(at);
      // A zero length ends the list, as stepping by it would loop forever. Other lengths that are
      // too small are rejected by OpenInterface, so the step below always covers a whole entry.
      if (entry->Length == 0) break;
      if (entry->Length > end - at) {
        result = kUrbInvalid;
        break;
      }
      result = OpenInterface(descriptor, generation, *entry, pipes);
      if (!NT_SUCCESS(result.status)) break;
      at += entry->Length;
    }
    // Some interfaces may already be open when a later one fails. Unconfigure takes the device
    // back to configuration 0 and empties the table, and the first error is what the caller gets.
    if (!NT_SUCCESS(result.status)) {
      Unconfigure();
      return result;
    }
    std::lock_guard lock(mutex_);
    pipes_ = std::move(pipes);
    generation_ = generation;
    request.ConfigurationHandle = generation << 8;
    return kUrbSuccess;
  }

  // Selects one interface setting on the device, fills in the caller's entry and appends its pipes
  // to the shared vector, so numbering continues from one interface to the next.
  UrbResult OpenInterface(PUSB_CONFIGURATION_DESCRIPTOR descriptor, ULONG generation,
                          USBD_INTERFACE_INFORMATION& entry, std::vector<Pipe>& pipes) {
    // Find the interface; its endpoints follow it.
    DescriptorWalk walk(descriptor);
    PUSB_INTERFACE_DESCRIPTOR interface = nullptr;
    for (; !walk.Done(); walk.Next()) {
      interface = walk.Interface();
      if (interface != nullptr && interface->bInterfaceNumber == entry.InterfaceNumber &&
          interface->bAlternateSetting == entry.AlternateSetting) {
        break;
      }
      // Clearing the pointer after each mismatch leaves it null if the walk runs out, which is how
      // the check below recognises a missing interface.
      interface = nullptr;
    }
    if (interface == nullptr) return kUrbInvalid;
    // Checked before anything is written: the entry must have room for a pipe record per endpoint,
    // and the total must still fit the seven-bit pipe number.
    if (entry.Length < InterfaceInformationLength(interface->bNumEndpoints) ||
        pipes.size() + interface->bNumEndpoints > kMostPipes) {
      return kUrbInvalid;
    }

    const UsbSetup setInterface{USB_TYPE_STANDARD | USB_RECIPIENT_INTERFACE,
                                USB_REQUEST_SET_INTERFACE, entry.AlternateSetting,
                                entry.InterfaceNumber, 0};
    const UrbResult result = FromBus(Control(setInterface, nullptr, nullptr));
    if (!NT_SUCCESS(result.status)) return result;

    entry.Class = interface->bInterfaceClass;
    entry.SubClass = interface->bInterfaceSubClass;
    entry.Protocol = interface->bInterfaceProtocol;
    entry.NumberOfPipes = interface->bNumEndpoints;
    entry.InterfaceHandle = generation << 8 | kInterfaceHandleBit | entry.InterfaceNumber;
    ULONG found = 0;
    // The walk still stands on the interface descriptor, so it steps on first. The next interface
    // descriptor ends this one's endpoints, and other descriptors in between are skipped.
    for (walk.Next(); !walk.Done() && found < interface->bNumEndpoints; walk.Next()) {
      if (walk.Type() == USB_INTERFACE_DESCRIPTOR_TYPE) break;
      PUSB_ENDPOINT_DESCRIPTOR endpoint = walk.Endpoint();
      if (endpoint == nullptr) continue;
      USBD_PIPE_INFORMATION& pipe = entry.Pipes[found++];
      // The packet size is in the low 11 bits; the bits above it hold other information. A raw
      // value of 0x1400 gives 0x400, or 1024 bytes.
      pipe.MaximumPacketSize = endpoint->wMaxPacketSize & 0x7FF;
      pipe.EndpointAddress = endpoint->bEndpointAddress;
      pipe.Interval = endpoint->bInterval;
      pipe.PipeType = static_cast<USBD_PIPE_TYPE>(endpoint->bmAttributes & USB_ENDPOINT_TYPE_MASK);
      pipe.PipeFlags = 0;
      pipes.push_back({pipe.EndpointAddress, pipe.PipeType, pipe.MaximumPacketSize});
      // The size is read after push_back, so numbering starts at 1 and a low byte of 0 never names
      // a pipe.
      pipe.PipeHandle = generation << 8 | static_cast<ULONG>(pipes.size());
    }
    if (found < interface->bNumEndpoints) return kUrbInvalid;
    return kUrbSuccess;
  }

  // The table is emptied under a fresh generation before the device is told, so from then on no
  // old handle can start a transfer.
  UrbResult Unconfigure() {
    const ULONG generation = NewGeneration();
    {
      std::lock_guard lock(mutex_);
      pipes_.clear();
      generation_ = generation;
    }
    const UsbSetup setConfiguration{USB_TYPE_STANDARD | USB_RECIPIENT_DEVICE,
                                    USB_REQUEST_SET_CONFIGURATION, 0, 0, 0};
    return FromBus(Control(setConfiguration, nullptr, nullptr));
  }

  // Handles carry the generation of their configuration, so a stale one never names a pipe.
  ULONG NewGeneration() {
    std::lock_guard lock(mutex_);
    // Generations run from 1 to 0xFFFFFF, which fits above the low byte of a 32-bit handle. After
    // the last one the count goes back to 1 and skips 0, the value generation_ starts with.
    lastGeneration_ = (lastGeneration_ + 1) & 0xFFFFFF;
    if (lastGeneration_ == 0) lastGeneration_ = 1;
    return lastGeneration_;
  }

  // The pipe a handle of the current configuration names.
  bool FindPipe(USBD_PIPE_HANDLE handle, Pipe* pipe) {
    std::lock_guard lock(mutex_);
    // A low byte of 0 wraps around to the largest ULONG here and fails the range check. The entry
    // is copied out under the lock because the table may be replaced as soon as the lock is
    // released.
    const ULONG index = (handle & 0xFF) - 1;
    if ((handle >> 8) != generation_ || (handle & kInterfaceHandleBit) != 0 ||
        index >= pipes_.size()) {
      return false;
    }
    *pipe = pipes_[index];
    return true;
  }

  UrbResult ResetPipe(URB_PIPE_REQUEST& request) {
    Pipe pipe;
    if (!FindPipe(request.PipeHandle, &pipe)) return kUrbBadPipe;
    const UsbSetup clearHalt{USB_TYPE_STANDARD | USB_RECIPIENT_ENDPOINT, USB_REQUEST_CLEAR_FEATURE,
                             USB_FEATURE_ENDPOINT_STALL, pipe.endpoint, 0};
    const UsbStatus status = Control(clearHalt, nullptr, nullptr);
    // An isochronous endpoint has no halt to clear; only the host side is reset.
    if (status == UsbStatus::kStall && pipe.type == UsbdPipeTypeIsochronous) return kUrbSuccess;
    return FromBus(status);
  }

  // Checks the packet layout, then sends everything in one bus call if the packets lie back to
  // back at the pipe's packet size, or one packet per call otherwise.
  UrbResult IsochronousTransfer(URB_ISOCH_TRANSFER& transfer) {
    Pipe pipe;
    if (!FindPipe(transfer.PipeHandle, &pipe) || pipe.type != UsbdPipeTypeIsochronous) {
      return kUrbBadPipe;
    }
    auto* buffer =
        static_cast<uint8_t*>(TransferAddress(transfer.TransferBuffer, transfer.TransferBufferMDL));
    const ULONG packets = transfer.NumberOfPackets;
    const ULONG length = transfer.TransferBufferLength;
    // Counted against the block's own length, as a size in bytes could wrap around.
    const ULONG describedPackets =
        transfer.Hdr.Length < GET_ISO_URB_SIZE(0)
            ? 0
            : (transfer.Hdr.Length - GET_ISO_URB_SIZE(0)) / sizeof(USBD_ISO_PACKET_DESCRIPTOR);
    if (packets == 0 || packets > describedPackets || buffer == nullptr ||
        pipe.maximumPacket == 0) {
      return kUrbInvalid;
    }
    // Each packet gets the room up to the next one (or the buffer's end), never more.
    bool evenlySpaced = true;
    for (ULONG i = 0; i < packets; ++i) {
      const ULONG offset = transfer.IsoPacket[i].Offset;
      const ULONG limit = i + 1 < packets ? transfer.IsoPacket[i + 1].Offset : length;
      if (offset >= limit || limit > length) return kUrbInvalid;
      // With 192-byte packets, offsets 0, 192, 384 and a length of 576 count as even. A length of
      // 484 leaves only 100 bytes for the last packet, so the packets are sent one by one and the
      // last is limited to 100.
      if (offset != i * pipe.maximumPacket || limit - offset < pipe.maximumPacket) {
        evenlySpaced = false;
      }
    }
    if (lengths_.size() < packets) lengths_.resize(packets);
    UsbStatus status = UsbStatus::kOk;
    if (evenlySpaced) {
      status = bus_.IsochronousTransfer(port_, pipe.endpoint, buffer, pipe.maximumPacket, packets,
                                        lengths_.data());
    } else {
      for (ULONG i = 0; i < packets && status == UsbStatus::kOk; ++i) {
        const ULONG offset = transfer.IsoPacket[i].Offset;
        const ULONG limit = i + 1 < packets ? transfer.IsoPacket[i + 1].Offset : length;
        status = bus_.IsochronousTransfer(port_, pipe.endpoint, buffer + offset,
                                          std::min<ULONG>(pipe.maximumPacket, limit - offset), 1,
                                          &lengths_[i]);
      }
    }
    ULONG total = 0;
    for (ULONG i = 0; i < packets; ++i) {
      // The transfer has a single outcome: if any bus call fails, every packet reports that error
      // with length 0, even those sent before it. The stored lengths are read only on success.
      transfer.IsoPacket[i].Length = status == UsbStatus::kOk ? lengths_[i] : 0;
      transfer.IsoPacket[i].Status = FromBus(status).usbd;
      total += transfer.IsoPacket[i].Length;
    }
    transfer.TransferBufferLength = total;
    transfer.ErrorCount = status == UsbStatus::kOk ? 0 : packets;
    transfer.StartFrame = 0;
    return FromBus(status);
  }

  UrbResult BulkTransfer(URB_BULK_OR_INTERRUPT_TRANSFER& transfer) {
    Pipe pipe;
    if (!FindPipe(transfer.PipeHandle, &pipe) ||
        (pipe.type != UsbdPipeTypeBulk && pipe.type != UsbdPipeTypeInterrupt)) {
      return kUrbBadPipe;
    }
    // Only reads are carried out on bulk and interrupt pipes; a URB without the direction flag is
    // refused.
    if ((transfer.TransferFlags & USBD_TRANSFER_DIRECTION_IN) == 0) return kUrbInvalid;
    auto* buffer =
        static_cast<uint8_t*>(TransferAddress(transfer.TransferBuffer, transfer.TransferBufferMDL));
    if (buffer == nullptr && transfer.TransferBufferLength > 0) return kUrbInvalid;
    uint32_t transferred = 0;
    const UsbStatus status = bus_.BulkTransfer(port_, pipe.endpoint, buffer,
                                               transfer.TransferBufferLength, &transferred);
    // Compared before the field is overwritten with the actual count. If 100 of 512 bytes arrive
    // and short transfers are not allowed, the URB fails but still reports 100.
    const bool shortTransfer = transferred < transfer.TransferBufferLength;
    transfer.TransferBufferLength = transferred;
    if (status == UsbStatus::kOk && shortTransfer &&
        (transfer.TransferFlags & USBD_SHORT_TRANSFER_OK) == 0) {
      return {USBD_STATUS_ERROR_SHORT_TRANSFER, STATUS_UNSUCCESSFUL};
    }
    return FromBus(status);
  }

  // Must outlive this object. Calls to it are made without mutex_, from submitting threads and
  // from the worker, so they can overlap.
  hardware::UsbBus& bus_;
  const int port_;
  // Guards the queue, both flags, the generations and the pipe table. It is never held across a
  // bus call or an IRP completion.
  std::mutex mutex_;
  std::condition_variable changed_;
  LIST_ENTRY queue_;
  bool gone_ = false;
  bool stopping_ = false;
  ULONG generation_ = 0;  // of the current configuration's handles; 0 while unconfigured
  ULONG lastGeneration_ = 0;
  std::vector<Pipe> pipes_;
  // Used only on the worker thread, so it needs no lock.
  std::vector<uint32_t> lengths_;  // grows to the most packets one transfer has had
  std::thread worker_;
};

// The device extension holds just a pointer to the C++ object, which is allocated separately.
PhysicalDevice* DeviceOf(PDEVICE_OBJECT device) {
  return *static_cast<PhysicalDevice**>(device->DeviceExtension);
}

// Runs when a queued IRP is cancelled. Taking the mutex waits for Queue to finish inserting. The
// worker or MarkGone may already have unlinked the entry, in which case it is linked to itself and
// the removal has no effect.
void PhysicalDevice::CancelQueued(PDEVICE_OBJECT device, PIRP irp) {
  PhysicalDevice* self = DeviceOf(device);
  {
    std::lock_guard lock(self->mutex_);
    RemoveEntryList(&irp->Tail.Overlay.ListEntry);
  }
  CompleteUrb(irp, UrbOf(irp), kUrbCancelled);
}

NTSTATUS DispatchInternalControl(PDEVICE_OBJECT device, PIRP irp) {
  PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
  if (location->Parameters.DeviceIoControl.IoControlCode != IOCTL_INTERNAL_USB_SUBMIT_URB) {
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  return DeviceOf(device)->Submit(irp);
}

// The bus driver owns no resources a PnP or power request could change.
NTSTATUS DispatchPnp(PDEVICE_OBJECT, PIRP irp) {
  const UCHAR minor = IoGetCurrentIrpStackLocation(irp)->MinorFunction;
  switch (minor) {
    case IRP_MN_START_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_SURPRISE_REMOVAL:
    case IRP_MN_REMOVE_DEVICE:
      irp->IoStatus.Status = STATUS_SUCCESS;
      break;
    default:
      // Other minor codes keep the status the IRP arrived with, so the sender sees that the
      // request was not handled here.
      break;
  }
  const NTSTATUS status = irp->IoStatus.Status;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS DispatchPower(PDEVICE_OBJECT, PIRP irp) {
  irp->IoStatus.Status = STATUS_SUCCESS;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS InitializeBusDriver(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = DispatchInternalControl;
  driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
  driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
  return STATUS_SUCCESS;
}

// The static is initialised once, even with concurrent callers, so all ports share one driver
// object.
PDRIVER_OBJECT BusDriver() {
  static PDRIVER_OBJECT driver = [] {
    NTSTATUS status;
    return CreateDriverObject(u"\\Driver\\lumousb", InitializeBusDriver, &status);
  }();
  return driver;
}

}  // namespace

PDEVICE_OBJECT CreatePhysicalDevice(hardware::UsbBus& bus, int port) {
  const std::u16string text = u"\\Device\\USBPDO-" + [port] {
    std::u16string digits;
    for (char c : std::to_string(port)) digits.push_back(static_cast<char16_t>(c));
    return digits;
  }();
  // RtlInitUnicodeString stores a pointer rather than a copy, so text has to stay alive until
  // IoCreateDevice returns. Port 3 gives the name \Device\USBPDO-3.
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, text.c_str());
  PDEVICE_OBJECT device = nullptr;
  if (!NT_SUCCESS(IoCreateDevice(BusDriver(), sizeof(PhysicalDevice*), &name,
                                 FILE_DEVICE_BUS_EXTENDER, 0, FALSE, &device))) {
    return nullptr;
  }
  auto* physical = new (std::nothrow) PhysicalDevice(bus, port);
  if (physical == nullptr) {
    IoDeleteDevice(device);
    return nullptr;
  }
  *static_cast<PhysicalDevice**>(device->DeviceExtension) = physical;
  // Cleared last, when the extension already points to the object that the dispatch routines will
  // look up.
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return device;
}

void MarkPhysicalDeviceGone(PDEVICE_OBJECT physicalDevice) { DeviceOf(physicalDevice)->MarkGone(); }

void StopPhysicalDeviceTransfers(PDEVICE_OBJECT physicalDevice) {
  DeviceOf(physicalDevice)->StopTransfers();
}

void DeletePhysicalDevice(PDEVICE_OBJECT physicalDevice) {
  // The destructor runs what is still queued and joins the worker while the device object still
  // exists. The device object goes last because the pointer is stored in its extension.
  delete DeviceOf(physicalDevice);
  *static_cast<PhysicalDevice**>(physicalDevice->DeviceExtension) = nullptr;
  IoDeleteDevice(physicalDevice);
}

}  // namespace lumo::kernel
