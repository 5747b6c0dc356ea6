// The picture controls of the Video Source dialog, for a client that takes them from its own
// settings. Each one left open keeps the value in effect. They are handed to the colour
// separation's source record the way the dialog hands them, so they act on the next frame; the
// controller stores the shutter and gain in effect when it closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "integrations/client/controller_binding.h"

namespace lumo::capture {

// The dialog's ranges and choices.
inline constexpr uint16_t kBrightnessMax = 255;
inline constexpr int32_t kColourGainMin = -100;
inline constexpr int32_t kColourGainMax = 100;
inline constexpr uint16_t kGammaChoices[] = {10, 14, 18, 22};  // gamma x 10
inline constexpr int32_t kSharpnessMax = 2;                    // 0 soft, 1 standard, 2 hard

struct SourceControls {
  // Manual exposure: the automatic exposure stops and these stay.
  std::optional<uint16_t> shutter;
  std::optional<uint16_t> gain;
  // Automatic exposure aiming at this brightness above black, instead of the built-in target.
  std::optional<uint16_t> brightness;
  std::optional<bool> autoWhiteBalance;
  // Manual white balance; any of them without autoWhiteBalance means manual balance.
  std::optional<int32_t> red;
  std::optional<int32_t> green;
  std::optional<int32_t> blue;
  std::optional<uint16_t> gamma;
  std::optional<int32_t> sharpness;

  bool ManualExposure() const { return shutter || gain; }
  bool Any() const;
};

// The checks that need no camera: ranges, choices and controls that exclude each other. Returns
// an error text, empty when the controls can be applied.
std::string CheckSourceControls(const SourceControls& controls);

// Applies the controls to the open camera. Returns an error text, and changes nothing, when a
// check fails or a shutter or gain lies outside the open camera's range.
std::string ApplySourceControls(const ControllerBinding& controller,
                                const SourceControls& controls);

}  // namespace lumo::capture
