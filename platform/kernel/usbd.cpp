/*
 * Walks the descriptors packed inside a USB configuration descriptor, either to find one interface
 * setting or to build a select-configuration request. Both functions step with DescriptorWalk and
 * pass over entries for which Interface() gives null. The request builder walks once to find the
 * largest endpoint count, then allocates and fills one block sized from it.
 */
#include "platform/kernel/usbd.h"

#include <cstring>

#include "platform/kernel/usb_descriptor_walk.h"

namespace {
constexpr ULONG kUsbdTag = PoolTag("USBD");
}  // namespace

PUSB_INTERFACE_DESCRIPTOR USBD_ParseConfigurationDescriptor(
    PUSB_CONFIGURATION_DESCRIPTOR descriptor, UCHAR interfaceNumber, UCHAR alternateSetting) {
  for (lumo::kernel::DescriptorWalk walk(descriptor); !walk.Done(); walk.Next()) {
    PUSB_INTERFACE_DESCRIPTOR found = walk.Interface();
    if (found != nullptr && found->bInterfaceNumber == interfaceNumber &&
        found->bAlternateSetting == alternateSetting) {
      return found;
    }
  }
  return nullptr;
}

PURB USBD_CreateConfigurationRequest(PUSB_CONFIGURATION_DESCRIPTOR descriptor, PUSHORT size) {
  if (descriptor == nullptr || size == nullptr) return nullptr;
  *size = 0;
  ULONG mostEndpoints = 0;
  bool anyInterface = false;
  for (lumo::kernel::DescriptorWalk walk(descriptor); !walk.Done(); walk.Next()) {
    if (PUSB_INTERFACE_DESCRIPTOR found = walk.Interface()) {
      anyInterface = true;
      if (found->bNumEndpoints > mostEndpoints) mostEndpoints = found->bNumEndpoints;
    }
  }
  if (!anyInterface) return nullptr;
  // With no endpoints the block is still sized for one pipe, while NumberOfPipes stays 0.
  const USHORT bytes = GET_SELECT_CONFIGURATION_REQUEST_SIZE(mostEndpoints > 0 ? mostEndpoints : 1);
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, bytes, kUsbdTag));
  if (urb == nullptr) return nullptr;
  std::memset(urb, 0, bytes);
  URB_SELECT_CONFIGURATION& select = urb->UrbSelectConfiguration;
  select.Hdr.Length = bytes;
  select.Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
  // The request keeps the caller's pointer, not a copy, so the descriptor must stay alive as long
  // as the request is used.
  select.ConfigurationDescriptor = descriptor;
  select.Interface.Length = InterfaceInformationLength(mostEndpoints);
  select.Interface.NumberOfPipes = mostEndpoints;
  for (ULONG i = 0; i < mostEndpoints; ++i) {
    select.Interface.Pipes[i].MaximumTransferSize = USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
  }
  *size = bytes;
  return urb;
}
