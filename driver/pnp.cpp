// Plug and Play: start names the channel and leaves the camera unconfigured in standby, stop
// and removal take the name away, and removal waits for every request still in progress.
#include <cstring>

#include "driver/channel_naming.h"
#include "driver/configuration.h"
#include "driver/device_names.h"
#include "driver/dispatch.h"
#include "driver/outstanding_io.h"
#include "driver/usb_requests.h"

namespace {

UNICODE_STRING LinkNameOf(PDEVICE_EXTENSION extension) {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, extension->LinkName);
  return name;
}

void DeleteLinkIfRegistered(PDEVICE_EXTENSION extension) {
  if (!extension->LinkRegistered) return;
  UNICODE_STRING link = LinkNameOf(extension);
  IoDeleteSymbolicLink(&link);
  extension->LinkRegistered = 0;
}

// A stop took the link away; a new start puts it back, so the camera can be opened again.
void RegisterLink(PDEVICE_EXTENSION extension) {
  if (!extension->LinkRegistered) {
    WCHAR deviceText[kDeviceNameLength];
    FormatDeviceName(DeviceNumberOfLink(extension->LinkName), deviceText);
    UNICODE_STRING deviceName;
    RtlInitUnicodeString(&deviceName, deviceText);
    UNICODE_STRING link = LinkNameOf(extension);
    IoCreateSymbolicLink(&link, &deviceName);  // already there after AddDevice
  }
  extension->LinkRegistered = 1;
}

void FreeDescriptor(PDEVICE_EXTENSION extension) {
  if (extension->DeviceDescriptor != nullptr) ExFreePool(extension->DeviceDescriptor);
  extension->DeviceDescriptor = nullptr;
}

NTSTATUS FetchDeviceDescriptor(PDEVICE_EXTENSION extension) {
  FreeDescriptor(extension);
  auto* descriptor = static_cast<PUSB_DEVICE_DESCRIPTOR>(
      ExAllocatePoolWithTag(NonPagedPool, sizeof(USB_DEVICE_DESCRIPTOR), kDriverPoolTag));
  if (descriptor == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  std::memset(descriptor, 0, sizeof(USB_DEVICE_DESCRIPTOR));
  const NTSTATUS status = FetchDescriptor(extension, USB_DEVICE_DESCRIPTOR_TYPE, descriptor,
                                          sizeof(USB_DEVICE_DESCRIPTOR));
  if (!NT_SUCCESS(status)) {
    ExFreePool(descriptor);
    return status;
  }
  extension->DeviceDescriptor = descriptor;
  return status;
}

// The start's own steps; the camera's answer to standby decides the outcome.
NTSTATUS StartDevice(PDEVICE_EXTENSION extension) {
  extension->PreferBulk = 1;
  RegisterLink(extension);
  if (NT_SUCCESS(FetchDeviceDescriptor(extension))) {
    SelectConfiguration(extension);
    NameChannel(extension);
    Deconfigure(extension);
  }
  return SendCameraMode(extension, kCameraStandby);
}

NTSTATUS PassDown(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  IoSkipCurrentIrpStackLocation(irp);
  const NTSTATUS status = IoCallDriver(extension->LowerDeviceObject, irp);
  ReleaseOutstandingIo(extension);
  return status;
}

NTSTATUS RemoveDevice(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  SetPresent(extension, 0);
  DeleteLinkIfRegistered(extension);
  // Requests that got past the present flag still use the configuration and the descriptor,
  // so those go only once the last of them has given back its hold. Requests finished earlier
  // have set the event already; only those still running count.
  KeClearEvent(&extension->RemoveEvent);
  if (ReleaseOutstandingIo(extension) > 0) {
    KeWaitForSingleObject(&extension->RemoveEvent, Executive, KernelMode, FALSE, nullptr);
  }
  Deconfigure(extension);
  FreeDescriptor(extension);
  ForgetInterface(extension);  // still held when deconfiguring found no pool
  IoSkipCurrentIrpStackLocation(irp);
  const NTSTATUS status = IoCallDriver(extension->LowerDeviceObject, irp);
  IoDetachDevice(extension->LowerDeviceObject);
  IoDeleteDevice(device);
  return status;
}

}  // namespace

NTSTATUS LumoDispatchPnp(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  irp->IoStatus.Status = STATUS_SUCCESS;
  irp->IoStatus.Information = 0;
  switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE: {
      const NTSTATUS status = StartDevice(extension);
      if (!NT_SUCCESS(status)) return CompleteAndRelease(device, irp, status, 0);
      return PassDown(device, irp);
    }
    case IRP_MN_STOP_DEVICE: {
      DeleteLinkIfRegistered(extension);
      const NTSTATUS status = Deconfigure(extension);
      SendCameraMode(extension, kCameraStandby);
      if (!NT_SUCCESS(status)) return CompleteAndRelease(device, irp, status, 0);
      return PassDown(device, irp);
    }
    case IRP_MN_REMOVE_DEVICE:
      return RemoveDevice(device, irp);
    default:
      return PassDown(device, irp);
  }
}

NTSTATUS LumoDispatchPower(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  const bool open = __atomic_load_n(&extension->OpenCount, __ATOMIC_SEQ_CST) > 0;
  const NTSTATUS status = open ? STATUS_INVALID_DEVICE_STATE : STATUS_SUCCESS;
  return CompleteAndRelease(device, irp, status, 0);
}
