// Our host controller: ports holding simulated cameras, a 1 ms frame clock, isochronous
// bandwidth bookkeeping and pacing. UsbBus::Instance() is one of these, filled from LUMO_USB;
// tests may also make buses of their own.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/frame_clock.h"
#include "hardware/hardware_api.h"
#include "hardware/simulated_camera.h"
#include "hardware/usb_bus.h"
#include "hardware/usb_descriptors.h"

namespace lumo::hardware {

constexpr uint32_t kDefaultIsochronousBandwidth = 1350;  // 90 % of a full-speed frame
constexpr uint32_t kBulkPacketsPerFrame = 19;

class LUMO_HARDWARE_API SimulatedBus final : public UsbBus {
 public:
  // A null clock means the steady clock.
  explicit SimulatedBus(BusPace pace = BusPace::kFast, std::unique_ptr<FrameClock> clock = {});
  ~SimulatedBus() override;
  SimulatedBus(const SimulatedBus&) = delete;
  SimulatedBus& operator=(const SimulatedBus&) = delete;

  // Plugs every simulated device of a LUMO_USB list ("none" or an empty list plugs nothing; other
  // buses' items are not its own); returns the "sim:" names that are no device.
  std::vector<std::string> PlugList(const std::string& list);

  void SetPortListener(PortListener listener) override;
  int Plug(const std::string& name) override;
  void Unplug(int port) override;
  std::shared_ptr<UsbDevice> Device(int port) override;
  std::vector<int> Ports() override;
  std::optional<PortIdentity> Identify(int port) override;
  UsbStatus ControlTransfer(int port, const UsbSetup& setup, uint8_t* data,
                            uint32_t* transferred) override;
  UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t packetSize,
                                uint32_t packets, uint32_t* lengths) override;
  UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                         uint32_t* transferred) override;
  void SetIsochronousBandwidth(uint32_t bytesPerFrame) override;
  BusPace Pace() const override;
  void SetPace(BusPace pace) override;
  uint64_t FrameNumber() override;

  // --- for tests ---
  std::shared_ptr<SimulatedCamera> Camera(int port);
  // Unplugs the lowest port holding a device of that LUMO_USB name; false when there is none.
  bool UnplugByName(const std::string& name);
  // Every alternate setting asked for with SET_INTERFACE since the device was plugged, refused
  // ones included.
  std::vector<uint8_t> AlternateSettingRequests(int port);
  // Isochronous bytes per frame held by configured devices.
  uint32_t ReservedBandwidth();

 private:
  struct Port {
    int number;
    std::string name;
    std::shared_ptr<SimulatedCamera> camera;
    usb::ConfigurationLayout layout;
    uint32_t reservedBandwidth = 0;
    bool isochronousScheduled = false;
    std::vector<uint8_t> alternateRequests;
    // Per endpoint (IN endpoints 16-31): the first bus frame the pipe is free again.
    std::array<uint64_t, 32> pipeFreeFrame{};
  };

  Port* FindPort(int port);  // with mutex_ held
  uint32_t ReservedByOthers(const Port& port) const;
  UsbStatus SetInterface(int port, const UsbSetup& setup, uint8_t* data, uint32_t* transferred);
  // Claims the frames of a transfer on a pipe: returns its first frame.
  uint64_t ClaimFrames(int port, uint8_t endpoint, uint64_t frames);

  std::unique_ptr<FrameClock> clock_;
  std::atomic<BusPace> pace_;
  // Plugging, unplugging and telling the listener happen one at a time and in order; the
  // listener may plug and unplug itself.
  std::recursive_mutex changeMutex_;
  PortListener listener_;
  std::mutex mutex_;  // the ports and the bandwidth
  std::vector<std::unique_ptr<Port>> ports_;
  uint32_t isochronousBandwidth_ = kDefaultIsochronousBandwidth;
};

}  // namespace lumo::hardware
