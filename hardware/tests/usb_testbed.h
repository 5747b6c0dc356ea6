// Simulated cameras behind the host's real USB stack: umockdev emulates a USB device node and its
// sysfs entry for each camera plugged here, and a usbdevfs responder answers the node's ioctls
// from the camera on the bed's own simulated bus. libusb in this process (or in a child that
// inherits the environment) finds, opens and drives them as real devices.
//
// umockdev's preload library must be in the process from its start: a program that links the
// bed starts itself again with it preloaded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hardware/simulated_bus.h"
#include "hardware/tests/usbdevfs_responder.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace lumo::hardware::test {

struct EmulatedDevice {
  int port;             // on the bed's bus
  std::string node;     // /dev/bus/usb/001/NNN
  std::string syspath;  // /sys/devices/...
  UsbdevfsResponder* responder;
};

class UsbTestbed {
 public:
  // The process's bed, made at the first call; null, with the reason, where umockdev cannot run.
  static UsbTestbed* Get(std::string* whyNot);

  // Plugs a simulated camera by its LUMO_USB name ("sim:L1") as a new device on USB bus 1;
  // `accessible` false leaves its node without permissions for anyone (before a host looks: one
  // already watching may open it first).
  EmulatedDevice Plug(const std::string& name, bool accessible = true);
  // Pulls it out: the node answers ENODEV from now on and the departure is announced.
  void Unplug(const EmulatedDevice& device);
  SimulatedBus& bus() { return bus_; }
  // The folder that stands in for the root of /dev and /sys.
  std::string Root() const;

 private:
  UsbTestbed();

  UMockdevTestbed* testbed_;
  SimulatedBus bus_;
  int nextAddress_ = 2;
  // Kept for the life of the process: a host may hold a departed node open a while.
  std::vector<std::unique_ptr<UsbdevfsResponder>> responders_;
};

}  // namespace lumo::hardware::test
