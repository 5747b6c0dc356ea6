#include "integrations/client/source_controls.h"

#include <algorithm>

namespace lumo::capture {

namespace {

constexpr int32_t kIrisTarget = 2;
constexpr int32_t kIrisManual = 3;

std::string OutsideRange(const char* what, int value, int low, int high) {
  return what + (" " + std::to_string(value)) + " is outside " + std::to_string(low) + " to " +
         std::to_string(high);
}

// The dialog's rule when the bounds cross: the minimum wins.
std::string CheckCameraRange(const char* what, uint16_t value, uint16_t low, uint16_t high) {
  high = std::max(low, high);
  if (value >= low && value <= high) return {};
  if (low == high) {
    return std::string("this camera's ") + what + " is fixed at " + std::to_string(low);
  }
  return OutsideRange(what, value, low, high) + ", this camera's range";
}

}  // namespace

bool SourceControls::Any() const {
  return shutter || gain || brightness || autoWhiteBalance || red || green || blue || gamma ||
         sharpness;
}

std::string CheckSourceControls(const SourceControls& c) {
  if (c.brightness && c.ManualExposure()) {
    return "a brightness target and a manual shutter or gain exclude each other";
  }
  if (c.brightness && *c.brightness > kBrightnessMax) {
    return OutsideRange("brightness", *c.brightness, 0, kBrightnessMax);
  }
  const bool colours = c.red || c.green || c.blue;
  if (colours && c.autoWhiteBalance.value_or(false)) {
    return "red, green and blue gains need manual white balance";
  }
  for (const auto& [name, value] :
       {std::pair{"red", c.red}, std::pair{"green", c.green}, std::pair{"blue", c.blue}}) {
    if (value && (*value < kColourGainMin || *value > kColourGainMax)) {
      return OutsideRange(name, *value, kColourGainMin, kColourGainMax);
    }
  }
  if (c.gamma && std::find(std::begin(kGammaChoices), std::end(kGammaChoices), *c.gamma) ==
                     std::end(kGammaChoices)) {
    return "gamma " + std::to_string(*c.gamma / 10) + "." + std::to_string(*c.gamma % 10) +
           " is not one of 1.0, 1.4, 1.8 and 2.2";
  }
  if (c.sharpness && (*c.sharpness < 0 || *c.sharpness > kSharpnessMax)) {
    return OutsideRange("sharpness", *c.sharpness, 0, kSharpnessMax);
  }
  return {};
}

std::string ApplySourceControls(const ControllerBinding& controller, const SourceControls& c) {
  if (std::string error = CheckSourceControls(c); !error.empty()) return error;
  CSVideoSource source{};
  controller.GetCSVideoSource(&source);
  if (c.shutter) {
    if (std::string error =
            CheckCameraRange("shutter", *c.shutter, source.ShutterMin, source.ShutterMax);
        !error.empty()) {
      return error;
    }
  }
  if (c.gain) {
    if (std::string error = CheckCameraRange("gain", *c.gain, source.GainMin, source.GainMax);
        !error.empty()) {
      return error;
    }
  }
  if (c.ManualExposure()) {
    source.IrisMode = kIrisManual;
    source.Shutter = c.shutter.value_or(source.Shutter);
    source.Gain = c.gain.value_or(source.Gain);
  }
  if (c.brightness) {
    source.IrisMode = kIrisTarget;
    source.Brightness = *c.brightness;
  }
  if (c.autoWhiteBalance || c.red || c.green || c.blue) {
    source.AutoWhiteBalance = c.autoWhiteBalance.value_or(false) ? 1 : 0;
  }
  source.Red = c.red.value_or(source.Red);
  source.Green = c.green.value_or(source.Green);
  source.Blue = c.blue.value_or(source.Blue);
  source.Gamma = c.gamma.value_or(source.Gamma);
  source.Sharpness = c.sharpness.value_or(source.Sharpness);
  if (controller.SetCSVideoSource(&source) == 0)
    return "the colour separation refused the controls";
  return {};
}

}  // namespace lumo::capture
