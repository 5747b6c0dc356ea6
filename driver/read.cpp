// A read becomes one USB transfer of the whole packets that fit the caller's buffer; it
// completes on the bus's time, and the completion gives back the read's hold.
#include <cstring>

#include "driver/channel_access.h"
#include "driver/dispatch.h"
#include "driver/outstanding_io.h"
#include "driver/usb_requests.h"

namespace {

// A request block's length is 16 bits, which bounds the packets one transfer can describe.
constexpr ULONG kMostIsochronousPackets =
    (0xFFFF - GET_ISO_URB_SIZE(0)) / sizeof(USBD_ISO_PACKET_DESCRIPTOR);

// May run on the bus thread: copies two values, gives back the hold, frees the URB.
NTSTATUS ReadComplete(PDEVICE_OBJECT device, PIRP irp, PVOID context) {
  // The URB arrives as the context LumoDispatchRead registered. Its function code tells which
  // builder filled it, and so which member holds the byte count to report.
  auto* urb = static_cast<PURB>(context);
  if (urb->UrbHeader.Function == URB_FUNCTION_ISOCH_TRANSFER) {
    irp->IoStatus.Information = urb->UrbIsochronousTransfer.TransferBufferLength;
  } else {
    irp->IoStatus.Information = urb->UrbBulkOrInterruptTransfer.TransferBufferLength;
  }
  irp->IoStatus.Status = urb->UrbHeader.Status;
  // Once this hold is gone a waiting removal may go on to delete the device, so the lines below
  // touch the URB and the IRP but not the extension.
  ReleaseOutstandingIo(ExtensionOf(device));
  ExFreePool(urb);
  if (irp->PendingReturned) IoMarkIrpPending(irp);
  return STATUS_SUCCESS;
}

// Gives a zeroed block, so header fields the builders leave alone start at 0, or null when the
// pool is out. ReadComplete frees it.
PURB AllocateTransfer(ULONG bytes) {
  void* block = ExAllocatePoolWithTag(NonPagedPool, bytes, kDriverPoolTag);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, bytes);
  return static_cast<PURB>(block);
}

PURB BuildIsochronousTransfer(const USBD_PIPE_INFORMATION& pipe, PMDL mdl, ULONG packets) {
  const ULONG bytes = GET_ISO_URB_SIZE(packets);
  PURB urb = AllocateTransfer(bytes);
  if (urb == nullptr) return nullptr;
  URB_ISOCH_TRANSFER& transfer = urb->UrbIsochronousTransfer;
  // The cast loses nothing, because LumoDispatchRead refuses more than kMostIsochronousPackets
  // before it builds.
  transfer.Hdr.Length = static_cast<USHORT>(bytes);
  transfer.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
  transfer.PipeHandle = pipe.PipeHandle;
  transfer.TransferFlags =
      USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK | USBD_START_ISO_TRANSFER_ASAP;
  // The product cannot overflow: packets is the read's length divided by this same packet size.
  transfer.TransferBufferLength = packets * pipe.MaximumPacketSize;
  transfer.TransferBufferMDL = mdl;
  transfer.StartFrame = 0;
  transfer.NumberOfPackets = packets;
  // With 4-byte packets the offsets are 0, 4, 8 and so on, so the packets' slots lie back to back
  // in the caller's buffer.
  for (ULONG i = 0; i < packets; ++i) transfer.IsoPacket[i].Offset = i * pipe.MaximumPacketSize;
  return urb;
}

PURB BuildBulkTransfer(const USBD_PIPE_INFORMATION& pipe, PMDL mdl, ULONG packets) {
  PURB urb = AllocateTransfer(sizeof(URB_BULK_OR_INTERRUPT_TRANSFER));
  if (urb == nullptr) return nullptr;
  // The macro also sets the header's function to bulk or interrupt, which sends ReadComplete down
  // its second branch.
  UsbBuildInterruptOrBulkTransferRequest(urb, pipe.PipeHandle, nullptr, mdl,
                                         packets * pipe.MaximumPacketSize,
                                         USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK);
  return urb;
}

}  // namespace

// The hold is taken before the channel check, so a removal that starts later waits for this read.
// A refusal gives it back through CompleteAndRelease, a submitted transfer through ReadComplete.
NTSTATUS LumoDispatchRead(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  const NTSTATUS refusal = CheckChannelRequest(extension, irp);
  if (!NT_SUCCESS(refusal)) return CompleteAndRelease(device, irp, refusal, 0);
  PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
  CHANNEL_RECORD& channel = extension->Channel;
  PUSBD_PIPE_INFORMATION pipe = channel.Pipe;
  // A stopped device has no pipe even while its channel is open. The size test also guards the
  // division below.
  if (pipe == nullptr || pipe->MaximumPacketSize == 0) {
    return CompleteAndRelease(device, irp, STATUS_INVALID_PARAMETER, 0);
  }
  const ULONG packets = location->Parameters.Read.Length / pipe->MaximumPacketSize;
  // Room for no whole packet: nothing to ask the camera for.
  if (packets == 0 || irp->MdlAddress == nullptr) {
    return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);
  }

  PURB urb = nullptr;
  switch (pipe->PipeType) {
    case UsbdPipeTypeIsochronous:
      // Must come before the URB size is computed: a packet descriptor takes 12 bytes, so 16 bits
      // leave room for fewer than 5462 of them.
      if (packets > kMostIsochronousPackets) {
        return CompleteAndRelease(device, irp, STATUS_INVALID_PARAMETER, 0);
      }
      ResetPipe(extension, pipe);
      urb = BuildIsochronousTransfer(*pipe, irp->MdlAddress, packets);
      break;
    case UsbdPipeTypeBulk:
    case UsbdPipeTypeInterrupt:
      urb = BuildBulkTransfer(*pipe, irp->MdlAddress, packets);
      break;
    default:
      return CompleteAndRelease(device, irp, STATUS_INVALID_PARAMETER, 0);
  }
  if (urb == nullptr) return CompleteAndRelease(device, irp, STATUS_INSUFFICIENT_RESOURCES, 0);

  IoMarkIrpPending(irp);
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
  next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
  next->Parameters.Others.Argument1 = urb;
  // The three TRUE values run the routine on success, error and cancel alike; otherwise the URB
  // and the hold would leak on the outcome left out.
  IoSetCompletionRoutine(irp, ReadComplete, urb, TRUE, TRUE, TRUE);
  return IoCallDriver(extension->LowerDeviceObject, irp);
}
