// Drives one simulated camera on a bus of its own the way the host does: configuration,
// alternate setting, mode, capture setups as the transport computes them, and frame reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/capture_setup.h"
#include "hardware/simulated_bus.h"

namespace lumo::hardware::test {

// A size-table row as the host has it: window start, frame size and right margin.
struct Row {
  uint16_t startColumn;
  uint16_t startLine;
  uint16_t frameWidth;
  uint16_t frameHeight;
  uint16_t rightMargin;
  bool binned;  // the host maps the shutter with set B
};

class CameraHarness {
 public:
  explicit CameraHarness(const std::string& name, BusPace pace = BusPace::kFast,
                         std::unique_ptr<FrameClock> clock = {});

  SimulatedBus& bus() { return bus_; }
  SimulatedCamera& camera() { return *bus_.Camera(port_); }
  int port() const { return port_; }

  UsbStatus Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                    uint8_t* data = nullptr, uint16_t length = 0);
  UsbStatus SetConfiguration(uint8_t value);
  UsbStatus SetInterface(uint8_t alternate);
  UsbStatus SetMode(uint16_t mode);
  // Configures, selects the alternate setting and wakes the camera.
  void Open(uint8_t alternate = 0);
  UsbStatus Capture(const CaptureSetup& setup);

  // The capture command the transport sends for a row at a shutter and gain setting.
  CaptureSetup SetupFor(const Row& row, uint16_t shutter, uint16_t gain) const;
  // Captures and reads everything the camera sends until it goes quiet, through the data
  // endpoint of the selected alternate setting.
  std::vector<uint8_t> CaptureFrame(const CaptureSetup& setup);
  std::vector<uint8_t> ReadUntilQuiet();

 private:
  SimulatedBus bus_;
  int port_;
  uint8_t alternate_ = 0;
};

}  // namespace lumo::hardware::test
