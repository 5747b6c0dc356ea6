// A bus in front of a simulated bus that records every control transfer as it goes over the
// wire, can hold data transfers or one kind of control transfer at a gate, so a test can catch
// a request in flight, and can change what the device answers, so a test can play a faulty one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "hardware/simulated_bus.h"

namespace lumo::test {

struct ControlRecord {
  int port;
  hardware::UsbSetup setup;
  std::vector<uint8_t> data;  // OUT data as sent
};

class RecordingBus final : public hardware::UsbBus {
 public:
  explicit RecordingBus(hardware::SimulatedBus& bus) : bus_(bus) {}

  std::vector<ControlRecord> Controls();
  // The control transfers with this bRequest, in order.
  std::vector<ControlRecord> Controls(uint8_t request);
  void ClearRecords();

  // While held, data transfers wait at the gate before they reach the device.
  void HoldTransfers(bool hold);
  // Control transfers with this bRequest wait at the gate; -1 lets them all through.
  void HoldControlRequest(int request);
  // True once a transfer waits at the gate.
  bool WaitForHeldTransfer();

  // Sees every control transfer after the device answered it and may change the answer.
  using AnswerFilter =
      std::function<void(const hardware::UsbSetup& setup, uint8_t* data, uint32_t transferred)>;
  void SetAnswerFilter(AnswerFilter filter);

  void SetPortListener(PortListener listener) override { bus_.SetPortListener(listener); }
  int Plug(const std::string& name) override { return bus_.Plug(name); }
  void Unplug(int port) override { bus_.Unplug(port); }
  std::shared_ptr<hardware::UsbDevice> Device(int port) override { return bus_.Device(port); }
  std::vector<int> Ports() override { return bus_.Ports(); }
  hardware::UsbStatus ControlTransfer(int port, const hardware::UsbSetup& setup, uint8_t* data,
                                      uint32_t* transferred) override;
  hardware::UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                          uint32_t packetSize, uint32_t packets,
                                          uint32_t* lengths) override;
  hardware::UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                   uint32_t* transferred) override;
  void SetIsochronousBandwidth(uint32_t bytesPerFrame) override {
    bus_.SetIsochronousBandwidth(bytesPerFrame);
  }
  hardware::BusPace Pace() const override { return bus_.Pace(); }
  void SetPace(hardware::BusPace pace) override { bus_.SetPace(pace); }
  uint64_t FrameNumber() override { return bus_.FrameNumber(); }

 private:
  // Waits while `held` says so.
  void PassGate(const std::function<bool()>& held);

  hardware::SimulatedBus& bus_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ControlRecord> controls_;
  bool hold_ = false;
  int heldRequest_ = -1;
  int waiting_ = 0;
  AnswerFilter filter_;
};

}  // namespace lumo::test
