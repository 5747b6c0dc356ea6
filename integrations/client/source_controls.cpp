/*
 * Checks a client's picture controls and writes them into the colour separation's source record.
 * ApplySourceControls runs the camera-free checks, reads the record in effect, tests shutter and
 * gain against its bounds, fills in the modes the given values imply, and hands the record back.
 * Until that last call it touches only local copies, so an error from a check leaves the camera as
 * it was. ApplyTo can also be used alone; it then clamps shutter and gain instead of refusing
 * them.
 */
#include "integrations/client/source_controls.h"

#include <algorithm>

namespace lumo::capture {

namespace {

std::string OutsideRange(const char* what, int value, int low, int high) {
  return what + (" " + std::to_string(value)) + " is outside " + std::to_string(low) + " to " +
         std::to_string(high);
}

// The dialog's rule when the bounds cross: the minimum wins.
uint16_t Within(uint16_t value, uint16_t low, uint16_t high) {
  // The order decides crossed bounds: value 50 with low 20 and high 10 becomes 10, then 20.
  return std::max(std::min(value, high), low);
}

template <typename T>
void Take(std::optional<T>& mine, const std::optional<T>& later) {
  // An empty later value leaves the earlier one; Merge cannot reopen a control.
  if (later) mine = later;
}

std::string CheckCameraRange(const char* what, uint16_t value, uint16_t low, uint16_t high) {
  // Crossed bounds collapse to the minimum, as in Within: low 20 and high 10 are reported as fixed
  // at 20.
  high = std::max(low, high);
  if (value >= low && value <= high) return {};
  if (low == high) {
    return std::string("this camera's ") + what + " is fixed at " + std::to_string(low);
  }
  return OutsideRange(what, value, low, high) + ", this camera's range";
}

}  // namespace

bool SourceControls::Any() const {
  return autoExposure || brightness || builtInTarget || shutter || gain || autoWhiteBalance ||
         red || green || blue || gamma || sharpness;
}

void SourceControls::Merge(const SourceControls& later) {
  Take(autoExposure, later.autoExposure);
  Take(brightness, later.brightness);
  Take(builtInTarget, later.builtInTarget);
  Take(shutter, later.shutter);
  Take(gain, later.gain);
  Take(autoWhiteBalance, later.autoWhiteBalance);
  Take(red, later.red);
  Take(green, later.green);
  Take(blue, later.blue);
  Take(gamma, later.gamma);
  Take(sharpness, later.sharpness);
}

void SourceControls::ApplyTo(CSVideoSource* source) const {
  if (brightness) source->Brightness = *brightness;
  // An empty optional equals neither false nor true, so a control left open falls through to the
  // record's own mode.
  if (autoExposure == false) {
    source->IrisMode = kIrisManual;
  } else if (autoExposure == true || AutoExposure(*source)) {
    // An explicit choice of target wins over a given brightness, which is then stored but not
    // aimed at.
    if (builtInTarget) {
      source->IrisMode = *builtInTarget ? kIrisAuto : kIrisTarget;
    } else if (brightness) {
      // Reached only when the exposure is or becomes automatic; under manual exposure a brightness
      // alone does not change the mode.
      source->IrisMode = kIrisTarget;
    } else if (!AutoExposure(*source)) {
      // Only a switch from manual picks the built-in target. An exposure already automatic keeps
      // the target it has.
      source->IrisMode = kIrisAuto;
    }
  }
  if (shutter) source->Shutter = Within(*shutter, source->ShutterMin, source->ShutterMax);
  if (gain) source->Gain = Within(*gain, source->GainMin, source->GainMax);
  if (autoWhiteBalance) source->AutoWhiteBalance = *autoWhiteBalance ? 1 : 0;
  if (red) source->Red = *red;
  if (green) source->Green = *green;
  if (blue) source->Blue = *blue;
  if (gamma) source->Gamma = *gamma;
  if (sharpness) source->Sharpness = *sharpness;
}

bool AutoExposure(const CSVideoSource& source) {
  // Any mode other than these two counts as not automatic, not just kIrisManual.
  return source.IrisMode == kIrisAuto || source.IrisMode == kIrisTarget;
}

std::string CheckSourceControls(const SourceControls& c) {
  if (c.brightness && c.ManualExposure()) {
    return "a brightness target and a manual shutter or gain exclude each other";
  }
  if (c.brightness && *c.brightness > kBrightnessMax) {
    return OutsideRange("brightness", *c.brightness, 0, kBrightnessMax);
  }
  const bool colours = c.red || c.green || c.blue;
  // White balance left open passes here; ApplySourceControls then turns it to manual.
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
    // Gamma is held times ten, so 15 is printed as 1.5.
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
  // Starting from the record in effect supplies the camera's bounds and keeps the controls left
  // open.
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
  SourceControls mapped = c;
  // These two lines cannot both apply, since the check above refuses brightness together with
  // shutter or gain. Either one replaces an autoExposure the caller gave.
  if (c.ManualExposure()) mapped.autoExposure = false;
  if (c.brightness) mapped.autoExposure = true;
  if ((c.red || c.green || c.blue) && !c.autoWhiteBalance) mapped.autoWhiteBalance = false;
  mapped.ApplyTo(&source);
  if (controller.SetCSVideoSource(&source) == 0)
    return "the colour separation refused the controls";
  return {};
}

}  // namespace lumo::capture
