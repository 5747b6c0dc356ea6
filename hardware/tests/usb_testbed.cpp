/*
 * Shows the cameras of a simulated bus to libusb as device nodes and sysfs entries, with the help
 * of umockdev. Before main runs, the program restarts itself once with umockdev's library
 * preloaded, and Get hands out the one testbed only if that worked. Plug puts a camera on the
 * simulated bus, attaches a responder to its node and then announces it; Unplug goes the other
 * way.
 */
#include "hardware/tests/usb_testbed.h"

#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hardware/usb_descriptors.h"

namespace lumo::hardware::test {
namespace {

// Set before the restart and inherited by it, so that a program is restarted at most once.
constexpr const char* kPreloadedMark = "LUMO_TESTBED_PRELOADED";

bool Preloaded() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

// Starts the program again with umockdev's preload library (behind the sanitizer's runtime,
// which must come first when there is one).
__attribute__((constructor)) void StartPreloaded(int, char** argv, char**) {
  if (Preloaded() || std::getenv(kPreloadedMark) != nullptr) return;
  // Without the library the program simply goes on, and Get later tells why there is no testbed.
  if (access(LUMO_UMOCKDEV_PRELOAD, R_OK) != 0) return;
  std::string preload = LUMO_SANITIZER_RUNTIME;
  if (!preload.empty()) preload += ":";
  preload += LUMO_UMOCKDEV_PRELOAD;
  // Libraries that were already to be preloaded are kept, after the new ones.
  if (const char* old = std::getenv("LD_PRELOAD"); old != nullptr && *old != '\0') {
    preload += std::string(":") + old;
  }
  setenv("LD_PRELOAD", preload.c_str(), 1);
  setenv(kPreloadedMark, "1", 1);
  // Replaces this process, with the same arguments. It returns only on failure, and then the
  // program starts without the preload.
  execv("/proc/self/exe", argv);
}

std::vector<uint8_t> Descriptor(SimulatedBus& bus, int port, uint8_t type, uint16_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t got = 0;
  const UsbSetup setup{usb::kDirectionIn, usb::kGetDescriptor, static_cast<uint16_t>(type << 8), 0,
                       length};
  bus.ControlTransfer(port, setup, bytes.data(), &got);
  // Cut to what arrived, so callers can tell a short answer by its size.
  bytes.resize(got);
  return bytes;
}

// What sysfs offers libusb: the device descriptor and the configuration's whole set.
std::string DescriptorsHex(SimulatedBus& bus, int port) {
  std::vector<uint8_t> bytes = Descriptor(bus, port, usb::kDeviceDescriptor, 18);
  const std::vector<uint8_t> header = Descriptor(bus, port, usb::kConfigurationDescriptor, 9);
  if (header.size() == 9) {
    // The header gives the length of the whole set, low byte first: bytes 20 01 mean 0x0120, or
    // 288. A second request then fetches it all.
    const auto total = static_cast<uint16_t>(header[2] | header[3] << 8);
    const std::vector<uint8_t> whole = Descriptor(bus, port, usb::kConfigurationDescriptor, total);
    bytes.insert(bytes.end(), whole.begin(), whole.end());
  }
  std::string hex;
  char digits[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

}  // namespace

UsbTestbed* UsbTestbed::Get(std::string* whyNot) {
  if (!Preloaded()) {
    *whyNot = std::string("umockdev's preload library (") + LUMO_UMOCKDEV_PRELOAD +
              ") is not in this process; is umockdev installed?";
    return nullptr;
  }
  // Made at the first successful call and never deleted, so it serves every test of the process.
  static UsbTestbed* const bed = new UsbTestbed;
  return bed;
}

UsbTestbed::UsbTestbed() : testbed_(umockdev_testbed_new()) {}

std::string UsbTestbed::Root() const {
  // The caller owns the string returned, so it is copied and then freed.
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  std::string path = root;
  g_free(root);
  return path;
}

EmulatedDevice UsbTestbed::Plug(const std::string& name, bool accessible) {
  EmulatedDevice device{};
  device.port = bus_.Plug(name);
  // A name the simulated bus refuses gives a negative port, and nothing is announced.
  if (device.port < 0) return device;
  // The kernel configures every device it enumerates.
  const UsbSetup configure{usb::kTypeStandard | usb::kRecipientDevice, usb::kSetConfiguration, 1, 0,
                           0};
  uint32_t none = 0;
  bus_.ControlTransfer(device.port, configure, nullptr, &none);
  // Addresses only go up, so a node name does not come back after an unplug.
  const int address = nextAddress_++;
  char number[4];
  std::snprintf(number, sizeof number, "%03d", address);
  device.node = std::string("/dev/bus/usb/001/") + number;
  const std::string devpath = "/devices/lumo-testbed/usb1/1-" + std::to_string(address);
  device.syspath = "/sys" + devpath;
  // Responders stay in this list after an unplug, so the pointer in each copy of the device
  // remains valid.
  responders_.push_back(std::make_unique<UsbdevfsResponder>(bus_, device.port));
  device.responder = responders_.back().get();
  // The responder first, so that the node answers as soon as the arrival is announced.
  umockdev_testbed_attach_ioctl(testbed_, device.node.c_str(), device.responder->handler(),
                                nullptr);
  // A device in umockdev's text format: P is the path, N the node, E a property, A an attribute
  // and H an attribute in hex. The doubled backslash leaves an escaped newline in the text, which
  // ends the attribute's value.
  const std::string record = "P: " + devpath + "\nN: bus/usb/001/" + number +
                             "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb"
                             "\nE: BUSNUM=001\nE: DEVNUM=" +
                             number + "\nE: DEVNAME=" + device.node +
                             "\nA: busnum=1\\n\nA: devnum=" + std::to_string(address) +
                             "\\n\nA: speed=12\\n\nA: bConfigurationValue=1\\n\nH: descriptors=" +
                             DescriptorsHex(bus_, device.port) + "\n";
  umockdev_testbed_add_from_string(testbed_, record.c_str(), nullptr);
  // The node is a file under the testbed's root and exists only once the record has been added.
  if (!accessible) chmod((Root() + device.node).c_str(), 0);
  return device;
}

void UsbTestbed::Unplug(const EmulatedDevice& device) {
  // The responder stops answering first, so that whoever hears of the removal finds the device
  // gone. The event needs the sysfs entry and is sent before that is removed. The simulated port,
  // which the responder was built on, goes last.
  device.responder->Disconnect();
  umockdev_testbed_uevent(testbed_, device.syspath.c_str(), "remove");
  umockdev_testbed_remove_device(testbed_, device.syspath.c_str());
  bus_.Unplug(device.port);
}

}  // namespace lumo::hardware::test
