/*
 * Sends each camera request as a URB that is allocated, filled in, submitted and freed within a
 * single call. The request functions differ in how they fill the URB, and all of them hand it to
 * SubmitUrb, which waits until the lower driver has finished. That wait is what allows the URB to
 * be freed straight afterwards. It has no timeout, so callers must run where a thread may block.
 */
#include "driver/usb_requests.h"

#include <cstring>

#include "platform/kernel/irp.h"

namespace {

constexpr UCHAR kCaptureSetupRequest = 0x10;
constexpr UCHAR kCameraModeRequest = 0x11;
constexpr ULONG kCaptureSetupBytes = 16;

// The pool block isn't cleared, so the caller must fill in the fields the lower driver reads.
// `extra` bytes follow the structure for data that has to travel with it.
template <typename T>
T* AllocateUrb(ULONG extra = 0) {
  return static_cast<T*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(T) + extra, kDriverPoolTag));
}

void PutBigEndian(UCHAR* at, USHORT value) {
  at[0] = static_cast<UCHAR>(value >> 8);
  at[1] = static_cast<UCHAR>(value);
}

NTSTATUS SendVendorRequest(PDEVICE_EXTENSION extension, UCHAR request, USHORT value,
                           const UCHAR* data, ULONG length) {
  auto* urb = AllocateUrb<URB_CONTROL_VENDOR_OR_CLASS_REQUEST>(length);
  if (urb == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  // The data travels in the same nonpaged block, behind the request.
  auto* buffer = reinterpret_cast<UCHAR*>(urb + 1);
  if (length > 0) std::memcpy(buffer, data, length);
  // Without data the buffer pointer is null and the request says all it has to in `value`, as the
  // camera mode does.
  UsbBuildVendorRequest(reinterpret_cast<PURB>(urb), URB_FUNCTION_VENDOR_INTERFACE,
                        USBD_TRANSFER_DIRECTION_OUT, 0, request, value, 0,
                        length > 0 ? buffer : nullptr, nullptr, length);
  const NTSTATUS status = SubmitUrb(extension, reinterpret_cast<PURB>(urb));
  ExFreePool(urb);
  return status;
}

}  // namespace

NTSTATUS SubmitUrb(PDEVICE_EXTENSION extension, PURB urb) {
  // The event and the status block lie on this stack and are written when the request completes,
  // so the function must not return while it is pending. Waiting in KernelMode keeps the stack in
  // memory meanwhile.
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IO_STATUS_BLOCK result{};
  // The I/O manager frees this IRP on completion. It isn't freed here and must not be touched
  // after IoCallDriver.
  PIRP irp =
      IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, extension->LowerDeviceObject,
                                    nullptr, 0, nullptr, 0, TRUE, &done, &result);
  if (irp == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  // The USB stack takes the URB from this argument, not from the request's input or output buffer,
  // so both of those are empty.
  IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = urb;
  NTSTATUS status = IoCallDriver(extension->LowerDeviceObject, irp);
  // A request finished at once has its status in the return value, and there is nothing to wait
  // for.
  if (status == STATUS_PENDING) {
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    status = result.Status;
  }
  return status;
}

// The URB points straight at the caller's buffer, which must hold `length` bytes. Only the status
// comes back, not how many bytes the device sent.
NTSTATUS FetchDescriptor(PDEVICE_EXTENSION extension, UCHAR type, PVOID buffer, ULONG length) {
  auto* urb = AllocateUrb<URB_CONTROL_DESCRIPTOR_REQUEST>();
  if (urb == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  UsbBuildGetDescriptorRequest(reinterpret_cast<PURB>(urb), type, 0, 0, buffer, nullptr, length);
  const NTSTATUS status = SubmitUrb(extension, reinterpret_cast<PURB>(urb));
  ExFreePool(urb);
  return status;
}

NTSTATUS SendCameraMode(PDEVICE_EXTENSION extension, USHORT mode) {
  return SendVendorRequest(extension, kCameraModeRequest, mode, nullptr, 0);
}

NTSTATUS SendCaptureSetup(PDEVICE_EXTENSION extension, const CAPTURE_SETTINGS& settings) {
  // Bytes 0 and 1 stay zero. Several 16-bit fields start at odd offsets, so they are stored byte
  // by byte: a StartColumn of 258 (0x0102) puts 0x01 in data[5] and 0x02 in data[6].
  UCHAR data[kCaptureSetupBytes] = {};
  PutBigEndian(&data[2], settings.Shutter);
  data[4] = settings.Gain;
  PutBigEndian(&data[5], settings.StartColumn);
  PutBigEndian(&data[7], settings.StartLine);
  PutBigEndian(&data[9], settings.EndColumnOrWidth);
  PutBigEndian(&data[11], settings.EndLineOrHeight);
  data[13] = settings.CommandByte12;
  data[14] = settings.CommandByte13;
  data[15] = settings.CommandByte14;
  return SendVendorRequest(extension, kCaptureSetupRequest, 0, data, sizeof(data));
}

NTSTATUS ResetPipe(PDEVICE_EXTENSION extension, PUSBD_PIPE_INFORMATION pipe) {
  if (pipe == nullptr) return STATUS_INVALID_PARAMETER;
  auto* urb = AllocateUrb<URB_PIPE_REQUEST>();
  if (urb == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  *urb = {};
  // This header is filled in by hand, after the block has been cleared, where the other requests
  // leave it to a UsbBuild macro.
  urb->Hdr.Length = sizeof(URB_PIPE_REQUEST);
  urb->Hdr.Function = URB_FUNCTION_RESET_PIPE;
  urb->PipeHandle = pipe->PipeHandle;
  const NTSTATUS status = SubmitUrb(extension, reinterpret_cast<PURB>(urb));
  ExFreePool(urb);
  return status;
}
