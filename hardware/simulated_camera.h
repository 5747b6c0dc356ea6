// A simulated Lumo camera at the wire level, and what tests may do to it and learn from it.
//
// After each capture setup (vendor request 0x10) the camera sends exactly one frame of the
// commanded window, line after line, followed by its status bytes (the key state among them),
// as full packets on its data endpoint, then nothing until the next setup. Vendor request 0x11
// sets the mode: 0 active, 1 standby (a capture setup is refused, a frame in progress dropped),
// 2 clears the key latch.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hardware/camera_model.h"
#include "hardware/capture_setup.h"
#include "hardware/frame_renderer.h"
#include "hardware/frame_window.h"
#include "hardware/hardware_api.h"
#include "hardware/usb_bus.h"
#include "hardware/usb_descriptors.h"

namespace lumo::hardware {

enum class CameraMode : uint8_t { kActive = 0, kStandby = 1 };
constexpr uint16_t kKeyResetMode = 2;

// Data endpoints: alternate settings 0 and 1 stream on an isochronous endpoint, setting 2 on a
// bulk endpoint.
constexpr uint8_t kIsochronousEndpoint = 0x81;
constexpr uint8_t kBulkEndpoint = 0x82;
constexpr uint8_t kBulkAlternateSetting = 2;

class LUMO_HARDWARE_API SimulatedCamera final : public UsbDevice {
 public:
  SimulatedCamera(std::string name, const CameraVariant& variant);

  UsbStatus Control(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) override;
  UsbStatus IsochronousIn(uint8_t endpoint, uint8_t* data, uint32_t maxPacket,
                          uint32_t* transferred) override;
  UsbStatus BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length,
                   uint32_t* transferred) override;

  // From now on every request answers kNoDevice.
  void Disconnect();

  // --- for tests ---
  const std::string& Name() const { return name_; }
  const CameraModel& Model() const { return model_; }
  uint16_t Revision() const { return revision_; }
  const usb::ConfigurationLayout& Layout() const { return layout_; }

  // The button: pressing latches the key state until a key reset, holding it does not re-latch.
  void PressKey();
  void ReleaseKey();
  bool KeyLatched();

  CameraMode Mode();
  uint8_t Configuration();  // 0 while unconfigured
  uint8_t AlternateSetting();
  std::optional<CaptureSetup> LastCaptureSetup();
  // What the camera made of the last setup: its window, and the shutter and gain settings it
  // read from the registers.
  std::optional<FrameWindow> LastWindow();
  double LastShutter();
  double LastGain();
  uint32_t FramesCaptured();  // setups that started a frame
  uint32_t PendingBytes();    // of the current frame and its status, not yet sent

 private:
  UsbStatus Standard(const UsbSetup& setup, uint8_t* data, uint32_t* transferred);
  UsbStatus Vendor(const UsbSetup& setup, const uint8_t* data, uint32_t* transferred);
  UsbStatus Capture(const uint8_t* data);
  const usb::EndpointLayout* DataEndpoint(uint8_t address);
  UsbStatus Send(uint8_t* data, uint32_t length, uint32_t* transferred);
  void DropFrame();

  const std::string name_;
  const CameraModel& model_;
  const uint16_t revision_;
  const usb::ConfigurationLayout layout_;
  const std::vector<uint8_t> deviceDescriptor_;
  const std::vector<uint8_t> configurationDescriptor_;
  FrameRenderer renderer_;
  // Sample value above black for unit scene response at unit exposure (shutter x 10^(gain/2000)).
  const double sensitivity_;

  std::mutex mutex_;
  bool connected_ = true;
  CameraMode mode_ = CameraMode::kStandby;
  uint8_t configuration_ = 0;
  uint8_t alternateSetting_ = 0;
  bool keyDown_ = false;
  bool keyLatched_ = false;
  std::optional<CaptureSetup> lastSetup_;
  std::optional<FrameWindow> lastWindow_;
  double lastShutter_ = 0;
  double lastGain_ = 0;
  uint32_t framesCaptured_ = 0;
  std::vector<uint8_t> stream_;  // the frame and its status bytes
  uint32_t streamLength_ = 0;
  uint32_t streamSent_ = 0;
};

}  // namespace lumo::hardware
