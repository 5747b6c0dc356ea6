/*
 * Moves the camera between its configured and unconfigured states. Selecting fetches the
 * configuration descriptor, then tries alternate settings of interface 0 until one is accepted,
 * and keeps a pool copy of the resulting interface information in the extension. Deconfiguring
 * sends part of that copy back and then frees it. The copy therefore marks the configured state,
 * and the channel's pipe points into it, so the two are dropped together.
 */
#include "driver/configuration.h"

#include <algorithm>
#include <cstring>

#include "driver/usb_requests.h"
#include "platform/kernel/usbd.h"

namespace {

constexpr ULONG kFirstFetchBuffer = 265;
constexpr ULONG kConfigurationSlack = 16;
constexpr ULONG kPipeMaximumTransfer = 0x8000;
constexpr USHORT kDeconfigureRequestBytes = 60;
constexpr USHORT kHeldInterfaceBytes = 36;
constexpr USHORT kProductS1 = 0x10;
constexpr UCHAR kBulkAlternateSetting = 2;

void* AllocatePool(ULONG bytes) {
  return ExAllocatePoolWithTag(NonPagedPool, bytes, kDriverPoolTag);
}

// The whole configuration descriptor 0 in pool memory, or null with the status.
PUSB_CONFIGURATION_DESCRIPTOR FetchConfiguration(PDEVICE_EXTENSION extension, NTSTATUS* status) {
  auto* head = static_cast<PUSB_CONFIGURATION_DESCRIPTOR>(AllocatePool(kFirstFetchBuffer));
  if (head == nullptr) {
    *status = STATUS_INSUFFICIENT_RESOURCES;
    return nullptr;
  }
  // Zeroed so that an answer too short to reach wTotalLength leaves it at 0, which the size check
  // below refuses.
  std::memset(head, 0, kFirstFetchBuffer);
  *status = FetchDescriptor(extension, USB_CONFIGURATION_DESCRIPTOR_TYPE, head,
                            sizeof(USB_CONFIGURATION_DESCRIPTOR));
  // Read before the block is freed; the block goes before the status is tested, so success and
  // failure both release it.
  const ULONG total = head->wTotalLength;
  ExFreePool(head);
  if (!NT_SUCCESS(*status)) return nullptr;
  if (total < sizeof(USB_CONFIGURATION_DESCRIPTOR)) {
    *status = STATUS_DEVICE_DATA_ERROR;
    return nullptr;
  }
  const ULONG size = total + kConfigurationSlack;
  auto* whole = static_cast<PUSB_CONFIGURATION_DESCRIPTOR>(AllocatePool(size));
  if (whole == nullptr) {
    *status = STATUS_INSUFFICIENT_RESOURCES;
    return nullptr;
  }
  std::memset(whole, 0, size);
  *status = FetchDescriptor(extension, USB_CONFIGURATION_DESCRIPTOR_TYPE, whole, size);
  // Whoever walks the descriptor trusts its length, so it must not claim more than was fetched.
  if (NT_SUCCESS(*status) && whole->wTotalLength > size) *status = STATUS_DEVICE_DATA_ERROR;
  if (!NT_SUCCESS(*status)) {
    ExFreePool(whole);
    return nullptr;
  }
  return whole;
}

// One attempt at an alternate setting of interface 0.
NTSTATUS TryAlternateSetting(PDEVICE_EXTENSION extension,
                             PUSB_CONFIGURATION_DESCRIPTOR configuration, UCHAR alternate) {
  USHORT size = 0;
  PURB urb = USBD_CreateConfigurationRequest(configuration, &size);
  if (urb == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  // The result points into the configuration descriptor, which must stay allocated until its
  // fields have been copied into the request.
  PUSB_INTERFACE_DESCRIPTOR interface =
      USBD_ParseConfigurationDescriptor(configuration, 0, alternate);
  if (interface == nullptr) {
    ExFreePool(urb);
    return STATUS_UNSUCCESSFUL;  // a missing alternate setting fails the attempt
  }
  USBD_INTERFACE_INFORMATION& entry = urb->UrbSelectConfiguration.Interface;
  entry.Length = InterfaceInformationLength(interface->bNumEndpoints);
  entry.InterfaceNumber = interface->bInterfaceNumber;
  entry.AlternateSetting = interface->bAlternateSetting;
  entry.NumberOfPipes = interface->bNumEndpoints;
  for (ULONG i = 0; i < entry.NumberOfPipes; ++i) {
    // Caps a single transfer on each pipe at 0x8000, that is 32768 bytes.
    entry.Pipes[i].MaximumTransferSize = kPipeMaximumTransfer;
  }
  // The copy is allocated before the camera is configured, so running out of pool cannot leave
  // a configuration behind that nothing would undo. It is at least as long as the part of it
  // that deconfiguring sends back.
  const ULONG bytes = std::max<ULONG>(entry.Length, kHeldInterfaceBytes);
  auto* held = static_cast<PUSBD_INTERFACE_INFORMATION>(AllocatePool(bytes));
  if (held == nullptr) {
    ExFreePool(urb);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  const NTSTATUS status = SubmitUrb(extension, urb);
  extension->ConfigurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
  if (NT_SUCCESS(status)) {
    // The block can be longer than entry.Length, and Deconfigure copies a fixed number of bytes
    // from it, so the tail must not hold stale pool contents.
    std::memset(held, 0, bytes);
    std::memcpy(held, &entry, entry.Length);
    // Releases the copy of an earlier selection before the pointer is replaced. This also clears
    // the channel's pipe, which the caller has to set again from the new copy, as opening does. A
    // failed attempt leaves the earlier copy in place.
    ForgetInterface(extension);
    extension->InterfaceInformation = held;
  } else {
    ExFreePool(held);
  }
  ExFreePool(urb);
  return status;
}

}  // namespace

NTSTATUS SelectConfiguration(PDEVICE_EXTENSION extension) {
  NTSTATUS status;
  PUSB_CONFIGURATION_DESCRIPTOR configuration = FetchConfiguration(extension, &status);
  if (configuration == nullptr) return status;
  const bool isS1 = extension->DeviceDescriptor != nullptr &&
                    extension->DeviceDescriptor->idProduct == kProductS1;
  const UCHAR lastAlternate = isS1 ? 1 : kBulkAlternateSetting;
  // With PreferBulk set, setting 2 gets a single attempt. Otherwise the search starts at 0 and
  // climbs: an S1 is offered 0 and 1, other products 0, 1 and 2. If none is accepted, the status
  // of the last attempt is returned.
  UCHAR alternate = extension->PreferBulk ? kBulkAlternateSetting : 0;
  while (true) {
    status = TryAlternateSetting(extension, configuration, alternate);
    if (NT_SUCCESS(status) || extension->PreferBulk || alternate >= lastAlternate) break;
    ++alternate;
  }
  // Freed only after the loop, because each attempt parses the same descriptor again.
  ExFreePool(configuration);
  return status;
}

NTSTATUS Deconfigure(PDEVICE_EXTENSION extension) {
  PUSBD_INTERFACE_INFORMATION held = extension->InterfaceInformation;
  if (held == nullptr) return STATUS_SUCCESS;
  auto* urb = static_cast<PURB>(AllocatePool(kDeconfigureRequestBytes));
  // The copy stays held here, so the extension still counts as configured and a later call can try
  // again.
  if (urb == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  std::memset(urb, 0, kDeconfigureRequestBytes);
  URB_SELECT_CONFIGURATION& select = urb->UrbSelectConfiguration;
  select.Hdr.Length = kDeconfigureRequestBytes;
  select.Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
  // A select-configuration request without a descriptor is how USBD is asked to unconfigure a
  // device.
  select.ConfigurationDescriptor = nullptr;
  select.ConfigurationHandle = extension->ConfigurationHandle;
  std::memcpy(&select.Interface, held, kHeldInterfaceBytes);
  SubmitUrb(extension, urb);
  ExFreePool(urb);
  // Done whatever the camera answered, so after the request has been sent no pipe from the old
  // configuration remains in use.
  ForgetInterface(extension);
  return STATUS_SUCCESS;
}

void ForgetInterface(PDEVICE_EXTENSION extension) {
  if (extension->InterfaceInformation == nullptr) return;
  ExFreePool(extension->InterfaceInformation);
  extension->InterfaceInformation = nullptr;
  extension->Channel.Pipe = nullptr;  // it pointed into the copy
}
