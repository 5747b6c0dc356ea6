// One camera on the host's USB stack, opened through libusb. Configuration and alternate
// settings go through libusb's own calls, with the interface claimed for them (a kernel driver
// bound to it is detached first and re-attached when the port lets the device go); the other
// transfers are libusb transfers waited for in the calling thread, each kind in a block made
// once, and data lands straight in the caller's buffer.
#pragma once

#include <libusb.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "hardware/camera_id_table.h"
#include "hardware/usb_bus.h"
#include "hardware/waited_transfer.h"

namespace lumo::hardware {

class HostUsbPort {
 public:
  // Takes over the opened `handle` of `device`.
  HostUsbPort(libusb_device* device, libusb_device_handle* handle, const CameraId& id);
  ~HostUsbPort();
  HostUsbPort(const HostUsbPort&) = delete;
  HostUsbPort& operator=(const HostUsbPort&) = delete;

  libusb_device* device() const { return device_; }
  const PortIdentity& Identity() const { return identity_; }

  // The bus's transfers, with its statuses (UsbBus).
  UsbStatus Control(const UsbSetup& setup, uint8_t* data, uint32_t* transferred);
  UsbStatus Isochronous(uint8_t endpoint, uint8_t* buffer, uint32_t packetSize, uint32_t packets,
                        uint32_t* lengths);
  UsbStatus Bulk(uint8_t endpoint, uint8_t* buffer, uint32_t length, uint32_t* transferred);

 private:
  UsbStatus SetConfiguration(uint8_t value);
  UsbStatus SetInterface(uint8_t interface, uint8_t alternate);
  UsbStatus ClearHalt(uint8_t endpoint);
  UsbStatus Request(const UsbSetup& setup, uint8_t* data, uint32_t* transferred);
  int Claim(uint8_t interface);
  void ReleaseClaims();

  libusb_device* const device_;
  libusb_device_handle* const handle_;
  const PortIdentity identity_;

  std::mutex controlMutex_;  // endpoint 0 and the claims
  uint32_t claimed_ = 0;     // interface bits
  uint32_t detached_ = 0;    // interfaces whose kernel driver we detached
  WaitedTransfer control_{0};
  std::vector<uint8_t> controlBuffer_;  // setup packet and data

  std::mutex isochronousMutex_;
  std::unique_ptr<WaitedTransfer> isochronous_;  // grows to the most packets asked for

  std::mutex bulkMutex_;
  WaitedTransfer bulk_{0};
};

}  // namespace lumo::hardware
