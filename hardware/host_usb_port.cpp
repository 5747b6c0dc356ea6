#include "hardware/host_usb_port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hardware/usb_descriptors.h"

namespace lumo::hardware {
namespace {

constexpr unsigned kControlTimeoutMs = 5000;
// A real device answers every bus frame, if only with an empty packet; this only ends a
// transfer that a broken host controller would never finish.
constexpr unsigned kIsochronousSlackMs = 1000;
// A bulk endpoint with nothing to send answers no packet at all; after this long the transfer
// ends short, as a device's short packet would end it.
constexpr unsigned kBulkQuietMs = 1000;
// Room for every request the driver makes while capturing; descriptors may grow it once.
constexpr size_t kControlRoom = 4096;
constexpr uint8_t kMostInterfaces = 32;

UsbStatus FromError(int error) {
  if (error == LIBUSB_SUCCESS) return UsbStatus::kOk;
  return error == LIBUSB_ERROR_NO_DEVICE ? UsbStatus::kNoDevice : UsbStatus::kStall;
}

UsbStatus FromTransfer(libusb_transfer_status status) {
  switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
      return UsbStatus::kOk;
    case LIBUSB_TRANSFER_NO_DEVICE:
      return UsbStatus::kNoDevice;
    default:  // stall, error, timeout, babble: the device did not deliver
      return UsbStatus::kStall;
  }
}

UsbStatus Completion(int submitted, const libusb_transfer* transfer) {
  return submitted != LIBUSB_SUCCESS ? FromError(submitted) : FromTransfer(transfer->status);
}

PortIdentity IdentityOf(libusb_device* device, const CameraId& id) {
  libusb_device_descriptor descriptor{};
  libusb_get_device_descriptor(device, &descriptor);
  char location[16];
  std::snprintf(location, sizeof location, "usb:%03u/%03u", libusb_get_bus_number(device),
                libusb_get_device_address(device));
  return {location, descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice, id.model};
}

bool Is(const UsbSetup& setup, uint8_t requestType, uint8_t request) {
  return setup.requestType == requestType && setup.request == request;
}

}  // namespace

HostUsbPort::HostUsbPort(libusb_device* device, libusb_device_handle* handle, const CameraId& id)
    : device_(libusb_ref_device(device)),
      handle_(handle),
      identity_(IdentityOf(device, id)),
      controlBuffer_(LIBUSB_CONTROL_SETUP_SIZE + kControlRoom) {}

HostUsbPort::~HostUsbPort() {
  ReleaseClaims();
  for (uint8_t interface = 0; interface < kMostInterfaces; ++interface) {
    if ((detached_ & (1u << interface)) != 0) libusb_attach_kernel_driver(handle_, interface);
  }
  libusb_close(handle_);
  libusb_unref_device(device_);
}

UsbStatus HostUsbPort::Control(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) {
  *transferred = 0;
  std::lock_guard lock(controlMutex_);
  // The kernel keeps the configuration and the alternate settings itself: they go through its
  // calls, never as raw requests behind its back.
  if (Is(setup, usb::kTypeStandard | usb::kRecipientDevice, usb::kSetConfiguration)) {
    return SetConfiguration(static_cast<uint8_t>(setup.value));
  }
  if (Is(setup, usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface)) {
    return SetInterface(static_cast<uint8_t>(setup.index), static_cast<uint8_t>(setup.value));
  }
  if (Is(setup, usb::kTypeStandard | usb::kRecipientEndpoint, usb::kClearFeature) &&
      setup.value == usb::kFeatureEndpointHalt) {
    return ClearHalt(static_cast<uint8_t>(setup.index));
  }
  return Request(setup, data, transferred);
}

UsbStatus HostUsbPort::SetConfiguration(uint8_t value) {
  // The kernel refuses a new configuration while any interface is claimed, by us or a driver.
  ReleaseClaims();
  libusb_config_descriptor* active = nullptr;
  if (libusb_get_active_config_descriptor(device_, &active) == LIBUSB_SUCCESS) {
    for (uint8_t i = 0; i < active->bNumInterfaces && i < kMostInterfaces; ++i) {
      if (libusb_kernel_driver_active(handle_, i) == 1 &&
          libusb_detach_kernel_driver(handle_, i) == LIBUSB_SUCCESS) {
        detached_ |= 1u << i;
      }
    }
    libusb_free_config_descriptor(active);
  }
  // libusb names the unconfigured state -1, as some devices use 0 for a configuration.
  return FromError(libusb_set_configuration(handle_, value == 0 ? -1 : value));
}

UsbStatus HostUsbPort::SetInterface(uint8_t interface, uint8_t alternate) {
  if (interface >= kMostInterfaces) return UsbStatus::kStall;
  if (const int claimed = Claim(interface); claimed != LIBUSB_SUCCESS) return FromError(claimed);
  const int result = libusb_set_interface_alt_setting(handle_, interface, alternate);
  // libusb tells the kernel's refusal to schedule the setting's packets (the host controller's
  // bandwidth) only as an error of its own kind; a missing setting is the device's refusal.
  if (result == LIBUSB_ERROR_OTHER) return UsbStatus::kNoBandwidth;
  return FromError(result);
}

UsbStatus HostUsbPort::ClearHalt(uint8_t endpoint) {
  // The kernel sends CLEAR_FEATURE and resets its side of the pipe; whatever goes wrong is the
  // device refusing it (isochronous endpoints have no halt to clear).
  return FromError(libusb_clear_halt(handle_, endpoint));
}

UsbStatus HostUsbPort::Request(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) {
  if (setup.length > 0 && data == nullptr) return UsbStatus::kStall;
  const size_t need = LIBUSB_CONTROL_SETUP_SIZE + size_t{setup.length};
  if (controlBuffer_.size() < need) controlBuffer_.resize(need);
  libusb_fill_control_setup(controlBuffer_.data(), setup.requestType, setup.request, setup.value,
                            setup.index, setup.length);
  const bool in = (setup.requestType & usb::kDirectionIn) != 0;
  if (!in && setup.length > 0) {
    std::memcpy(controlBuffer_.data() + LIBUSB_CONTROL_SETUP_SIZE, data, setup.length);
  }
  libusb_transfer* transfer = control_.get();
  if (transfer == nullptr) return UsbStatus::kStall;
  libusb_fill_control_transfer(transfer, handle_, controlBuffer_.data(), nullptr, nullptr,
                               kControlTimeoutMs);
  const UsbStatus status = Completion(control_.SubmitAndWait(), transfer);
  if (status != UsbStatus::kOk) return status;
  *transferred = static_cast<uint32_t>(transfer->actual_length);
  if (in && *transferred > 0) {
    std::memcpy(data, libusb_control_transfer_get_data(transfer), *transferred);
  }
  return status;
}

UsbStatus HostUsbPort::Isochronous(uint8_t endpoint, uint8_t* buffer, uint32_t packetSize,
                                   uint32_t packets, uint32_t* lengths) {
  std::fill(lengths, lengths + packets, 0u);
  std::lock_guard lock(isochronousMutex_);
  if (!isochronous_ || isochronous_->PacketRoom() < static_cast<int>(packets)) {
    isochronous_ = std::make_unique<WaitedTransfer>(static_cast<int>(packets));
  }
  libusb_transfer* transfer = isochronous_->get();
  if (transfer == nullptr) return UsbStatus::kStall;
  libusb_fill_iso_transfer(transfer, handle_, endpoint, buffer,
                           static_cast<int>(packets * packetSize), static_cast<int>(packets),
                           nullptr, nullptr, kIsochronousSlackMs + packets);
  libusb_set_iso_packet_lengths(transfer, packetSize);
  const UsbStatus status = Completion(isochronous_->SubmitAndWait(), transfer);
  if (status != UsbStatus::kOk) return status;
  // Packet i sits at i x packetSize whatever its length; a packet that failed brought nothing.
  for (uint32_t i = 0; i < packets; ++i) {
    const libusb_iso_packet_descriptor& packet = transfer->iso_packet_desc[i];
    lengths[i] = packet.status == LIBUSB_TRANSFER_COMPLETED ? packet.actual_length : 0;
  }
  return status;
}

UsbStatus HostUsbPort::Bulk(uint8_t endpoint, uint8_t* buffer, uint32_t length,
                            uint32_t* transferred) {
  *transferred = 0;
  std::lock_guard lock(bulkMutex_);
  libusb_transfer* transfer = bulk_.get();
  if (transfer == nullptr) return UsbStatus::kStall;
  libusb_fill_bulk_transfer(transfer, handle_, endpoint, buffer, static_cast<int>(length), nullptr,
                            nullptr, kBulkQuietMs);
  const int submitted = bulk_.SubmitAndWait();
  if (submitted == LIBUSB_SUCCESS) *transferred = static_cast<uint32_t>(transfer->actual_length);
  if (submitted == LIBUSB_SUCCESS && transfer->status == LIBUSB_TRANSFER_TIMED_OUT) {
    return UsbStatus::kOk;
  }
  return Completion(submitted, transfer);
}

int HostUsbPort::Claim(uint8_t interface) {
  const uint32_t bit = 1u << interface;
  if ((claimed_ & bit) != 0) return LIBUSB_SUCCESS;
  if (libusb_kernel_driver_active(handle_, interface) == 1 &&
      libusb_detach_kernel_driver(handle_, interface) == LIBUSB_SUCCESS) {
    detached_ |= bit;
  }
  const int result = libusb_claim_interface(handle_, interface);
  if (result == LIBUSB_SUCCESS) claimed_ |= bit;
  if (result == LIBUSB_ERROR_BUSY) {
    std::fprintf(stderr, "LUMO_USB: the %s camera at %s is in use by another program\n",
                 identity_.model.c_str(), identity_.location.c_str());
  }
  return result;
}

void HostUsbPort::ReleaseClaims() {
  for (uint8_t interface = 0; interface < kMostInterfaces; ++interface) {
    if ((claimed_ & (1u << interface)) != 0) libusb_release_interface(handle_, interface);
  }
  claimed_ = 0;
}

}  // namespace lumo::hardware
