// The device side of an emulated USB device node: answers the usbdevfs ioctls that libusb sends
// (claims, configuration, alternate settings, URBs submitted and reaped) from a device on a
// simulated bus, so that libusb's own code and the kernel's ioctl interface sit between the host
// and the camera model. A URB runs when libusb reaps it; its data lands as the kernel puts it:
// each isochronous packet at its own offset, with its own length.
#pragma once

#include <linux/usbdevice_fs.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/simulated_bus.h"

// umockdev's types, declared as its header does: its glib macros stay out of the code using the
// bed.
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace lumo::hardware::test {

class UsbdevfsResponder {
 public:
  UsbdevfsResponder(SimulatedBus& bus, int port);
  ~UsbdevfsResponder();
  UsbdevfsResponder(const UsbdevfsResponder&) = delete;
  UsbdevfsResponder& operator=(const UsbdevfsResponder&) = delete;

  UMockdevIoctlBase* handler() const { return handler_; }

  // Pulled out: URBs in flight come back with ENODEV, and so does every later ioctl.
  void Disconnect();
  // A kernel driver holds interface 0 until the host detaches it.
  void BindKernelDriver(const std::string& name);
  // Control URBs with this bRequest end in a stall.
  void StallRequest(uint8_t request);
  // Every isochronous packet is cut to at most this many bytes.
  void LimitPackets(uint32_t bytes);

  // What the host has done so far.
  std::string KernelDriver();  // empty while detached or never bound
  int Detaches();
  int Reattaches();
  int Claims();

 private:
  struct Urb {
    const UMockdevIoctlClient* client;  // each open of the node reaps its own
    unsigned long address;              // in the client
    uint8_t type;
    uint8_t endpoint;
    int packets;
    int status;  // for one discarded before it ran
  };

  friend struct IoctlTrampoline;
  void Handle(UMockdevIoctlClient* client);
  int Submit(const UMockdevIoctlClient* client, UMockdevIoctlData* argument);
  int Reap(const UMockdevIoctlClient* client, UMockdevIoctlData* argument);
  int Discard(const UMockdevIoctlClient* client, unsigned long address);
  int KernelDriverRequest(UMockdevIoctlData* argument);
  int Run(const Urb& urb, usbdevfs_urb* block, uint8_t* data);
  int Standard(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index);

  SimulatedBus& bus_;
  const int port_;
  UMockdevIoctlBase* const handler_;
  std::mutex mutex_;
  bool connected_ = true;
  std::deque<Urb> submitted_;
  std::string boundDriver_;
  std::string detachedDriver_;
  std::vector<uint8_t> stalledRequests_;
  uint32_t packetLimit_ = UINT32_MAX;
  int detaches_ = 0;
  int reattaches_ = 0;
  int claims_ = 0;
  std::vector<uint8_t> scratch_;  // what the device sent, before it is placed as the kernel does
  std::vector<uint32_t> lengths_;
};

}  // namespace lumo::hardware::test
