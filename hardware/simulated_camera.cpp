/*
 * Plays the device side of a simulated USB camera. Control sorts requests into Standard, which
 * serves descriptors, configuration and alternate settings, and Vendor, which changes the mode or
 * passes a setup on to Capture. Capture renders a whole frame and its status bytes into stream_;
 * IsochronousIn and BulkIn copy it out piecewise through Send. streamLength_ minus streamSent_ is
 * what the host has yet to read. A host must set a configuration before a data endpoint answers
 * and make the camera active before a capture is accepted. The private helpers expect their caller
 * to hold mutex_.
 */
#include "hardware/simulated_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace lumo::hardware {
namespace {

// The brightness above black the host's automatic exposure aims at by default.
constexpr double kHostBrightnessTarget = 70;
constexpr uint8_t kConfigurationValue = 1;
constexpr uint8_t kMaxPowerUnits = 50;  // 100 mA
// The USB language identifier for US English, the single entry of string descriptor 0.
constexpr uint16_t kEnglish = 0x0409;
constexpr const char* kManufacturer = "Orvik";

// Interface 0 gets alternates 0 and 1 with the model's two isochronous packet sizes, then the bulk
// one. SET_INTERFACE and DataEndpoint both look settings up here, so a setting missing from this
// list is stalled.
usb::ConfigurationLayout LayoutFor(const CameraModel& model) {
  usb::ConfigurationLayout layout{kConfigurationValue, kMaxPowerUnits, {}};
  for (uint8_t alternate = 0; alternate < 2; ++alternate) {
    layout.settings.push_back(
        {0,
         alternate,
         {{kIsochronousEndpoint, usb::kIsochronous, model.isochronousPacket[alternate], 1}}});
  }
  layout.settings.push_back(
      {0, kBulkAlternateSetting, {{kBulkEndpoint, usb::kBulk, usb::kFullSpeedBulkLimit, 0}}});
  return layout;
}

// Gain is in hundredths of a decibel: 2000 multiplies the exposure by 10, 600 by about 2.
double ExposureOf(double shutter, double gain) { return shutter * std::pow(10.0, gain / 2000); }

// Scaled so that the default scene, seen at the model's resting shutter and gain, is as bright
// as the host wants it.
double SensitivityFor(const CameraModel& model, double meanResponse) {
  // Encoding and decoding again yields the value the register can really hold, which is what
  // Capture will work with.
  const double shutter =
      model.shutterSetA.DecodeShutter(model.shutterSetA.Encode(model.restingShutter));
  const double gain =
      model.gain.DecodeGain(static_cast<uint8_t>(model.gain.Encode(model.restingGain)));
  // With a mean response of 0.5 and a resting exposure of 200 this gives 0.7; Capture then
  // computes a signal of 140, whose mean over the scene is 70.
  return kHostBrightnessTarget / (meanResponse * ExposureOf(shutter, gain));
}

// Sends at most what the host asked for: a request for 255 bytes of an 18-byte descriptor succeeds
// with 18, one for 8 gets the first 8.
UsbStatus Reply(const std::vector<uint8_t>& bytes, const UsbSetup& setup, uint8_t* data,
                uint32_t* transferred) {
  const uint32_t count = std::min<uint32_t>(setup.length, static_cast<uint32_t>(bytes.size()));
  if (count > 0 && data == nullptr) return UsbStatus::kStall;
  if (count > 0) std::memcpy(data, bytes.data(), count);
  *transferred = count;
  return UsbStatus::kOk;
}

}  // namespace

// Members are initialised in the order the class declares them, so layout_ must stay ahead of
// configurationDescriptor_ and renderer_ ahead of sensitivity_. model_ is a reference: the
// variant's model has to outlive the camera. stream_ is sized once for the longest line times the
// field's lines plus status, and Capture relies on that room.
SimulatedCamera::SimulatedCamera(std::string name, const CameraVariant& variant)
    : name_(std::move(name)),
      model_(*variant.model),
      revision_(variant.bcdDevice),
      layout_(LayoutFor(model_)),
      deviceDescriptor_(usb::BuildDeviceDescriptor(
          {kLumoVendorId, model_.idProduct, revision_, /*iManufacturer=*/1, /*iProduct=*/2})),
      configurationDescriptor_(usb::BuildConfigurationDescriptor(layout_)),
      renderer_(model_, std::hash<std::string>{}(name_)),
      sensitivity_(SensitivityFor(model_, renderer_.MeanResponse())),
      stream_(static_cast<size_t>(model_.MaxLineLength()) * model_.fieldLines +
              model_.statusLength) {}

// The object may outlive its port in a caller's shared pointer, hence a flag that later requests
// check. Nothing here sets it back.
void SimulatedCamera::Disconnect() {
  std::lock_guard lock(mutex_);
  connected_ = false;
  DropFrame();
}

UsbStatus SimulatedCamera::Control(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) {
  // The count is optional for callers; it is zeroed before any check so that a refused request
  // reports no bytes.
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  std::lock_guard lock(mutex_);
  if (!connected_) return UsbStatus::kNoDevice;
  switch (setup.requestType & usb::kTypeMask) {
    case usb::kTypeStandard:
      return Standard(setup, data, transferred);
    case usb::kTypeVendor:
      return Vendor(setup, data, transferred);
    default:
      return UsbStatus::kStall;
  }
}

UsbStatus SimulatedCamera::Standard(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) {
  const uint8_t recipient = setup.requestType & usb::kRecipientMask;
  const bool in = (setup.requestType & usb::kDirectionIn) != 0;
  switch (setup.request) {
    case usb::kGetDescriptor: {
      if (!in) return UsbStatus::kStall;
      // The value holds the descriptor type in its high byte and the index in its low one: 0x0301
      // asks for string 1, the manufacturer. Strings 1 and 2 match the indices given to the device
      // descriptor in the constructor.
      const uint8_t type = static_cast<uint8_t>(setup.value >> 8);
      const uint8_t index = static_cast<uint8_t>(setup.value & 0xFF);
      if (type == usb::kDeviceDescriptor) return Reply(deviceDescriptor_, setup, data, transferred);
      if (type == usb::kConfigurationDescriptor && index == 0) {
        return Reply(configurationDescriptor_, setup, data, transferred);
      }
      if (type == usb::kStringDescriptor) {
        if (index == 0)
          return Reply(usb::BuildLanguageDescriptor(kEnglish), setup, data, transferred);
        if (index == 1)
          return Reply(usb::BuildStringDescriptor(kManufacturer), setup, data, transferred);
        if (index == 2)
          return Reply(usb::BuildStringDescriptor(model_.product), setup, data, transferred);
      }
      return UsbStatus::kStall;
    }
    case usb::kGetConfiguration:
      if (!in) return UsbStatus::kStall;
      return Reply({configuration_}, setup, data, transferred);
    case usb::kSetConfiguration: {
      const uint8_t value = static_cast<uint8_t>(setup.value & 0xFF);
      if (in || (value != 0 && value != kConfigurationValue)) return UsbStatus::kStall;
      // Choosing a configuration, even the current one again, returns to alternate 0 and discards
      // unsent data; 0 leaves the camera unconfigured.
      configuration_ = value;
      alternateSetting_ = 0;
      DropFrame();
      return UsbStatus::kOk;
    }
    case usb::kGetInterface:
      if (!in || configuration_ == 0 || setup.index != 0) return UsbStatus::kStall;
      return Reply({alternateSetting_}, setup, data, transferred);
    // The range check comes before the cast, which would otherwise turn 0x0102 into the valid
    // setting 2.
    case usb::kSetInterface:
      if (in || configuration_ == 0 || setup.value > 0xFF ||
          layout_.Find(static_cast<uint8_t>(setup.index), static_cast<uint8_t>(setup.value)) ==
              nullptr) {
        return UsbStatus::kStall;
      }
      alternateSetting_ = static_cast<uint8_t>(setup.value);
      DropFrame();
      return UsbStatus::kOk;
    case usb::kClearFeature:
      if (recipient == usb::kRecipientEndpoint && setup.value == usb::kFeatureEndpointHalt) {
        // A pipe reset only clears the endpoint's halt: the frame being sent goes on.
        const uint8_t address = static_cast<uint8_t>(setup.index & 0xFF);
        // Without the direction bit, 0x00 and 0x80 are both the control endpoint, accepted even
        // while unconfigured. A data endpoint must belong to the current setting.
        if ((address & 0x7F) == 0 || DataEndpoint(address) != nullptr) return UsbStatus::kOk;
      }
      return UsbStatus::kStall;
    case usb::kGetStatus:
      if (!in) return UsbStatus::kStall;
      // A zero status word, whichever recipient was asked about.
      return Reply({0, 0}, setup, data, transferred);
    default:
      return UsbStatus::kStall;
  }
}

UsbStatus SimulatedCamera::Vendor(const UsbSetup& setup, const uint8_t* data,
                                  uint32_t* transferred) {
  const bool toInterface0 =
      (setup.requestType & usb::kRecipientMask) == usb::kRecipientInterface && setup.index == 0;
  if ((setup.requestType & usb::kDirectionIn) != 0 || !toInterface0) return UsbStatus::kStall;
  if (setup.request == kCaptureSetupRequest) {
    if (setup.length != kCaptureSetupLength || data == nullptr) return UsbStatus::kStall;
    const UsbStatus status = Capture(data);
    // Control has already set the count to 0, so a refused capture leaves it there.
    if (status == UsbStatus::kOk) *transferred = kCaptureSetupLength;
    return status;
  }
  if (setup.request == kCameraModeRequest && setup.length == 0) {
    switch (setup.value) {
      case static_cast<uint16_t>(CameraMode::kActive):
        // Unlike standby, going active leaves a frame in progress alone.
        mode_ = CameraMode::kActive;
        return UsbStatus::kOk;
      case static_cast<uint16_t>(CameraMode::kStandby):
        mode_ = CameraMode::kStandby;
        DropFrame();
        return UsbStatus::kOk;
      case kKeyResetMode:
        // keyDown_ stays as it is, so a button still held does not latch again until it is
        // released and pressed anew.
        keyLatched_ = false;
        return UsbStatus::kOk;
      default:
        return UsbStatus::kStall;
    }
  }
  return UsbStatus::kStall;
}

UsbStatus SimulatedCamera::Capture(const uint8_t* data) {
  // Refused before any state changes: the last setup and the frame count stay as they were.
  if (mode_ != CameraMode::kActive) return UsbStatus::kStall;
  uint8_t bytes[kCaptureSetupLength];
  std::memcpy(bytes, data, kCaptureSetupLength);
  const CaptureSetup setup = CaptureSetup::FromBytes(bytes);
  const FrameWindow window = PlanWindow(model_, setup);
  // A reduced window has its shutter register read by the model's second mapping.
  const RegisterMapping& shutter = window.reduced ? model_.shutterSetB : model_.shutterSetA;
  lastSetup_ = setup;
  lastWindow_ = window;
  lastShutter_ = shutter.DecodeShutter(setup.shutterRegister);
  lastGain_ = model_.gain.DecodeGain(setup.gainRegister);

  const double signal = sensitivity_ * ExposureOf(lastShutter_, lastGain_);
  // The limit keeps statusLength bytes free behind the image for the status written next.
  const size_t image = renderer_.Render(window, signal, framesCaptured_, stream_.data(),
                                        stream_.size() - model_.statusLength);
  uint8_t* status = stream_.data() + image;
  // The buffer is reused, so bytes of an earlier, longer image may lie here.
  std::memset(status, 0, model_.statusLength);
  // Byte 0 carries the low eight bits of the frame count, from 0 for the first frame and wrapping
  // after 255, unless the model keeps its key state there.
  if (model_.keyOffset != 0) status[0] = static_cast<uint8_t>(framesCaptured_);
  status[model_.keyOffset] = keyLatched_ ? 1 : 0;
  streamLength_ = static_cast<uint32_t>(image + model_.statusLength);
  // Starting over at 0 replaces whatever was unsent of the previous frame.
  streamSent_ = 0;
  ++framesCaptured_;
  return UsbStatus::kOk;
}

const usb::EndpointLayout* SimulatedCamera::DataEndpoint(uint8_t address) {
  if (configuration_ == 0) return nullptr;
  const usb::AlternateSettingLayout* setting = layout_.Find(0, alternateSetting_);
  return setting == nullptr ? nullptr : setting->FindEndpoint(address);
}

UsbStatus SimulatedCamera::Send(uint8_t* data, uint32_t length, uint32_t* transferred) {
  // streamSent_ never passes streamLength_, so the unsigned difference cannot wrap. A frame of
  // 318136 bytes read in packets of 1023 gives 310 full ones, one of 1006, then empty ones that
  // still answer kOk.
  const uint32_t count = std::min(length, streamLength_ - streamSent_);
  if (count > 0 && data == nullptr) return UsbStatus::kStall;
  if (count > 0) std::memcpy(data, stream_.data() + streamSent_, count);
  streamSent_ += count;
  *transferred = count;
  return UsbStatus::kOk;
}

UsbStatus SimulatedCamera::IsochronousIn(uint8_t endpoint, uint8_t* data, uint32_t maxPacket,
                                         uint32_t* transferred) {
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  std::lock_guard lock(mutex_);
  if (!connected_) return UsbStatus::kNoDevice;
  const usb::EndpointLayout* layout = DataEndpoint(endpoint);
  if (layout == nullptr || layout->TransferType() != usb::kIsochronous) return UsbStatus::kStall;
  // A host buffer smaller than the packet size just gets less; the rest waits for the next call.
  return Send(data, std::min<uint32_t>(maxPacket, layout->maxPacketSize), transferred);
}

UsbStatus SimulatedCamera::BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length,
                                  uint32_t* transferred) {
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  std::lock_guard lock(mutex_);
  if (!connected_) return UsbStatus::kNoDevice;
  const usb::EndpointLayout* layout = DataEndpoint(endpoint);
  if (layout == nullptr || layout->TransferType() != usb::kBulk) return UsbStatus::kStall;
  // No packet limit here: one bulk call may span many packets.
  return Send(data, length, transferred);
}

// Resetting the counters is enough, as Send never reads past streamLength_; the last setup and
// frame count remain.
void SimulatedCamera::DropFrame() {
  streamLength_ = 0;
  streamSent_ = 0;
}

void SimulatedCamera::PressKey() {
  std::lock_guard lock(mutex_);
  // Calling this twice without a release counts as one press. The latch is copied into the status
  // bytes at capture, so a press during a frame shows up in the next one.
  if (!keyDown_) keyLatched_ = true;
  keyDown_ = true;
}

// Leaves the latch set, so a short press between two captures is still reported.
void SimulatedCamera::ReleaseKey() {
  std::lock_guard lock(mutex_);
  keyDown_ = false;
}

bool SimulatedCamera::KeyLatched() {
  std::lock_guard lock(mutex_);
  return keyLatched_;
}

CameraMode SimulatedCamera::Mode() {
  std::lock_guard lock(mutex_);
  return mode_;
}

uint8_t SimulatedCamera::Configuration() {
  std::lock_guard lock(mutex_);
  return configuration_;
}

uint8_t SimulatedCamera::AlternateSetting() {
  std::lock_guard lock(mutex_);
  return alternateSetting_;
}

std::optional<CaptureSetup> SimulatedCamera::LastCaptureSetup() {
  std::lock_guard lock(mutex_);
  return lastSetup_;
}

std::optional<FrameWindow> SimulatedCamera::LastWindow() {
  std::lock_guard lock(mutex_);
  return lastWindow_;
}

double SimulatedCamera::LastShutter() {
  std::lock_guard lock(mutex_);
  return lastShutter_;
}

double SimulatedCamera::LastGain() {
  std::lock_guard lock(mutex_);
  return lastGain_;
}

uint32_t SimulatedCamera::FramesCaptured() {
  std::lock_guard lock(mutex_);
  return framesCaptured_;
}

uint32_t SimulatedCamera::PendingBytes() {
  std::lock_guard lock(mutex_);
  return streamLength_ - streamSent_;
}

}  // namespace lumo::hardware
