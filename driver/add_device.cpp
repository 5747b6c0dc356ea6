/*
 * Creates the device object for a newly found camera, links a name to it that programs can open,
 * sets up its extension and attaches it to the stack below. Device name and link name end in the
 * same digit, and a failing step removes what the earlier ones created.
 */
#include "driver/device_extension.h"
#include "driver/device_names.h"
#include "driver/dispatch.h"

NTSTATUS LumoAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice) {
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  WCHAR deviceText[kDeviceNameLength];
  UNICODE_STRING deviceName;
  int number = 0;
  for (; number < kDeviceNumbers; ++number) {
    FormatDeviceName(number, deviceText);
    RtlInitUnicodeString(&deviceName, deviceText);
    status = IoCreateDevice(driver, sizeof(DEVICE_EXTENSION), &deviceName, FILE_DEVICE_UNKNOWN, 0,
                            FALSE, &device);
    // A failed number, for instance one already in use, moves on to the next: with 0 and 1 taken,
    // the loop ends with number at 2. When 9 fails too, the last status is returned.
    if (NT_SUCCESS(status)) break;
  }
  if (!NT_SUCCESS(status)) return status;

  PDEVICE_EXTENSION extension = ExtensionOf(device);
  FormatLinkName(number, extension->LinkName);
  UNICODE_STRING linkName;
  RtlInitUnicodeString(&linkName, extension->LinkName);
  status = IoCreateSymbolicLink(&linkName, &deviceName);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);  // a device nobody can name would only hold its number
    return status;
  }

  extension->LinkRegistered = 0;
  extension->DeviceDescriptor = nullptr;
  extension->InterfaceInformation = nullptr;
  extension->ConfigurationHandle = 0;
  SetPresent(extension, 1);
  extension->OutstandingIo = 0;
  KeInitializeEvent(&extension->RemoveEvent, NotificationEvent, FALSE);
  extension->Channel.Pipe = nullptr;
  // Free until a file owns it; a restart leaves an owned channel with its owner.
  extension->Channel.Open = 0;
  extension->OpenCount = 0;
  extension->PhysicalDeviceObject = physicalDevice;

  device->Flags &= ~DO_DEVICE_INITIALIZING;
  device->Flags |= DO_DIRECT_IO;

  extension->LowerDeviceObject = IoAttachDeviceToDeviceStack(device, physicalDevice);
  // Nothing was attached, so only the link and the device have to go, in reverse order of
  // creation.
  if (extension->LowerDeviceObject == nullptr) {
    IoDeleteSymbolicLink(&linkName);
    IoDeleteDevice(device);
    return STATUS_NO_SUCH_DEVICE;
  }
  return status;
}
