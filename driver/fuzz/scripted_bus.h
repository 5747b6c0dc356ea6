// A USB bus with one device whose every answer comes from a fuzzer's input: the device and
// configuration descriptors it reports, and for each control request, isochronous packet and
// bulk transfer one byte of the input's script that decides how it ends and how much it moves.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "hardware/usb_bus.h"
#include "tests/support/fuzz_input.h"

namespace lumo::driver::fuzz {

struct DeviceAnswers {
  std::vector<uint8_t> deviceDescriptor;
  std::vector<uint8_t> configurationDescriptor;
};

class ScriptedBus final : public hardware::UsbBus {
 public:
  static constexpr int kPort = 1;

  // What the device plugged next answers, and the script its transfers read from.
  void Load(DeviceAnswers answers, lumo::fuzz::FuzzInput* script);

  void SetPortListener(PortListener listener) override;
  int Plug(const std::string& name) override;
  void Unplug(int port) override;
  std::shared_ptr<hardware::UsbDevice> Device(int port) override;
  std::vector<int> Ports() override;
  hardware::UsbStatus ControlTransfer(int port, const hardware::UsbSetup& setup, uint8_t* data,
                                      uint32_t* transferred) override;
  hardware::UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                          uint32_t packetSize, uint32_t packets,
                                          uint32_t* lengths) override;
  hardware::UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                   uint32_t* transferred) override;
  void SetIsochronousBandwidth(uint32_t) override {}
  hardware::BusPace Pace() const override { return hardware::BusPace::kFast; }
  void SetPace(hardware::BusPace) override {}
  uint64_t FrameNumber() override;

 private:
  // How a transfer to `port` ends: no device when nothing is plugged there, else as the next
  // script byte (its control byte) says: mostly success, sometimes a failure. With mutex_ held.
  hardware::UsbStatus NextOutcome(int port, uint8_t* control);

  std::mutex mutex_;
  PortListener listener_;
  bool plugged_ = false;
  DeviceAnswers answers_;
  lumo::fuzz::FuzzInput* script_ = nullptr;
  uint64_t frame_ = 0;
};

}  // namespace lumo::driver::fuzz
