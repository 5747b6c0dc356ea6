// The picture controls of the Video Source dialog, for a client that takes them from its own
// settings. Each one left open keeps the value in effect. They are handed to the colour
// separation's source record the way the dialog hands them, so they act on the next frame; the
// controller stores the shutter and gain in effect when it closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/cs_video_source.h"
#include "integrations/client/controller_binding.h"

namespace lumo::capture {

// The dialog's ranges and choices.
inline constexpr uint16_t kBrightnessMax = 255;
inline constexpr int32_t kColourGainMin = -100;
inline constexpr int32_t kColourGainMax = 100;
inline constexpr uint16_t kGammaChoices[] = {10, 14, 18, 22};  // gamma x 10
inline constexpr int32_t kSharpnessMax = 2;                    // 0 soft, 1 standard, 2 hard

// The colour separation's exposure modes.
inline constexpr int32_t kIrisAuto = 1;    // automatic, towards the built-in target
inline constexpr int32_t kIrisTarget = 2;  // automatic, towards Brightness
inline constexpr int32_t kIrisManual = 3;

struct SourceControls {
  // False: the automatic exposure stops and the shutter and gain stay. True: it runs.
  std::optional<bool> autoExposure;
  // The automatic exposure's target above black; kept, unused, while the exposure is manual.
  std::optional<uint16_t> brightness;
  // Whether the automatic exposure aims at the built-in target rather than Brightness; left open,
  // a brightness given makes it aim at that.
  std::optional<bool> builtInTarget;
  // Kept within the open camera's bounds; they act while the exposure is manual.
  std::optional<uint16_t> shutter;
  std::optional<uint16_t> gain;
  std::optional<bool> autoWhiteBalance;
  // The manual white balance, in effect while the automatic one is off.
  std::optional<int32_t> red;
  std::optional<int32_t> green;
  std::optional<int32_t> blue;
  std::optional<uint16_t> gamma;
  std::optional<int32_t> sharpness;

  // A shutter or gain asked of lumocap means manual exposure.
  bool ManualExposure() const { return shutter || gain; }
  bool Any() const;
  bool operator==(const SourceControls&) const = default;
  // Each control of `later` replaces this one's.
  void Merge(const SourceControls& later);
  // The controls given, into `source`; the others keep its values.
  void ApplyTo(CSVideoSource* source) const;
};

// IrisMode automatic, towards either target.
bool AutoExposure(const CSVideoSource& source);

// The checks that need no camera: ranges, choices and controls that exclude each other. Returns
// an error text, empty when the controls can be applied.
std::string CheckSourceControls(const SourceControls& controls);

// Applies controls as lumocap's options give them (a shutter or gain means manual exposure, a
// brightness automatic exposure towards it, a red, green or blue gain manual white balance) to
// the open camera. Returns an error text, and changes nothing, when a check fails or a shutter
// or gain lies outside the open camera's range.
std::string ApplySourceControls(const ControllerBinding& controller,
                                const SourceControls& controls);

}  // namespace lumo::capture
