#include <cstring>

#include "driver/device_extension.h"
#include "driver/dispatch.h"

namespace {

constexpr int kDeviceNumbers = 10;
constexpr WCHAR kDeviceName[] = u"\\Device\\LUMODRV0";
constexpr WCHAR kLinkName[] = u"\\DosDevices\\LUMODRV0";

// A name of the form above with its last character replaced by the device digit.
template <size_t N>
void NameWithDigit(WCHAR (&buffer)[N], const WCHAR (&pattern)[N], int number) {
  std::memcpy(buffer, pattern, sizeof(pattern));
  buffer[N - 2] = static_cast<WCHAR>(u'0' + number);
}

}  // namespace

NTSTATUS LumoAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice) {
  static_assert(sizeof(kLinkName) / sizeof(WCHAR) == kLinkNameLength);
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  WCHAR deviceText[sizeof(kDeviceName) / sizeof(WCHAR)];
  UNICODE_STRING deviceName;
  int number = 0;
  for (; number < kDeviceNumbers; ++number) {
    NameWithDigit(deviceText, kDeviceName, number);
    RtlInitUnicodeString(&deviceName, deviceText);
    status = IoCreateDevice(driver, sizeof(DEVICE_EXTENSION), &deviceName, FILE_DEVICE_UNKNOWN, 0,
                            FALSE, &device);
    if (NT_SUCCESS(status)) break;
  }
  if (!NT_SUCCESS(status)) return status;

  PDEVICE_EXTENSION extension = ExtensionOf(device);
  NameWithDigit(extension->LinkName, kLinkName, number);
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
  extension->Present = 1;
  extension->OutstandingIo = 0;
  KeInitializeEvent(&extension->RemoveEvent, NotificationEvent, FALSE);
  extension->Channel.Pipe = nullptr;
  extension->PhysicalDeviceObject = physicalDevice;

  device->Flags &= ~DO_DEVICE_INITIALIZING;
  device->Flags |= DO_DIRECT_IO;

  extension->LowerDeviceObject = IoAttachDeviceToDeviceStack(device, physicalDevice);
  if (extension->LowerDeviceObject == nullptr) {
    IoDeleteSymbolicLink(&linkName);
    IoDeleteDevice(device);
    return STATUS_NO_SUCH_DEVICE;
  }
  return status;
}
