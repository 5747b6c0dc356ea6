// Several buses seen as one (the simulated bus and the host's USB stack, when LUMO_USB lists
// both), so that the PnP manager and the bus driver above keep one set of ports: each member's
// port gets a port number of its own here, the lowest free one.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "hardware/usb_bus.h"

namespace lumo::kernel {

class CombinedBus final : public hardware::UsbBus {
 public:
  // `simulated` takes the plugs by name and the pace; the members outlive this bus.
  CombinedBus(hardware::UsbBus& simulated, std::vector<hardware::UsbBus*> others);
  ~CombinedBus() override;
  CombinedBus(const CombinedBus&) = delete;
  CombinedBus& operator=(const CombinedBus&) = delete;

  void SetPortListener(PortListener listener) override;
  int Plug(const std::string& name) override;
  void Unplug(int port) override;
  std::shared_ptr<hardware::UsbDevice> Device(int port) override;
  std::vector<int> Ports() override;
  std::optional<hardware::PortIdentity> Identify(int port) override;
  hardware::UsbStatus ControlTransfer(int port, const hardware::UsbSetup& setup, uint8_t* data,
                                      uint32_t* transferred) override;
  hardware::UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                          uint32_t packetSize, uint32_t packets,
                                          uint32_t* lengths) override;
  hardware::UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                   uint32_t* transferred) override;
  void SetIsochronousBandwidth(uint32_t bytesPerFrame) override;
  hardware::BusPace Pace() const override;
  void SetPace(hardware::BusPace pace) override;
  uint64_t FrameNumber() override;

 private:
  struct MemberPort {
    hardware::UsbBus* bus;
    int port;
  };

  void MemberChanged(hardware::UsbBus* bus, int memberPort, bool plugged);
  // False for a port that holds nothing.
  bool Find(int port, MemberPort* member);
  int PortOf(hardware::UsbBus* bus, int memberPort);  // with mutex_ held; -1 for none

  hardware::UsbBus& simulated_;
  std::vector<hardware::UsbBus*> members_;
  // Members tell their changes in order, and the listener hears them in the same order.
  std::recursive_mutex changeMutex_;
  PortListener listener_;
  std::mutex mutex_;  // the port map
  std::map<int, MemberPort> ports_;
};

}  // namespace lumo::kernel
