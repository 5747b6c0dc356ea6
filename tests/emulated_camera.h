// A simulated camera behind umockdev's emulated USB device node, for tests of the whole system on
// LUMO_USB=usb: this process's kernel finds it through libusb's hotplug events and its PnP
// manager starts it, as it would a real camera.
#pragma once

#include <cstdint>
#include <string>

#include "hardware/tests/usb_testbed.h"

namespace lumo::test {

// The process's bed; null (and the test failed) where umockdev cannot run.
hardware::test::UsbTestbed* Bed();

class EmulatedCamera {
 public:
  // By model name ("L1", "S1", "S2"), as the only camera of the kernel's bus.
  explicit EmulatedCamera(const std::string& model);
  ~EmulatedCamera();
  EmulatedCamera(const EmulatedCamera&) = delete;
  EmulatedCamera& operator=(const EmulatedCamera&) = delete;

  // Each returns once the kernel has removed or started the device.
  void Unplug();
  void Replug();
  // Camera setups started since the last plug (each is one frame sent).
  uint32_t FramesSent() const;

 private:
  std::string name_;
  hardware::test::EmulatedDevice device_{};
  bool plugged_ = false;
};

}  // namespace lumo::test
