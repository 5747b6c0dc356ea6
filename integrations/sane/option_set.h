// The device's options as SANE describes them: their descriptors, their values, which are
// active, and what a change reloads. Built from what the camera offers and from its stored
// settings, so a program starts from the choices the user made in the system's own dialogs.
#pragma once

#include <sane/sane.h>

#include <array>
#include <string>
#include <vector>

#include "integrations/sane/camera_facts.h"
#include "integrations/sane/scan_settings.h"

namespace lumo::sane {

enum OptionIndex : SANE_Int {
  kNumOptions,
  kStandardGroup,
  kMode,
  kSize,
  kQuality,
  kPreview,
  kGeometryGroup,
  kTopLeftX,
  kTopLeftY,
  kBottomRightX,
  kBottomRightY,
  kEnhancementGroup,
  kBrightness,
  kAutoExposure,
  kShutter,
  kGain,
  kAutoWhiteBalance,
  kGamma,
  kSharpness,
  kOptionCount
};

class OptionSet {
 public:
  explicit OptionSet(const CameraFacts& facts);
  OptionSet(const OptionSet&) = delete;
  OptionSet& operator=(const OptionSet&) = delete;

  // Null for an index that names no option.
  const SANE_Option_Descriptor* Descriptor(SANE_Int option) const;
  // sane_control_option's contract; `*info` (when given) gets the SANE_INFO_* flags.
  SANE_Status Control(SANE_Int option, SANE_Action action, void* value, SANE_Int* info);

  ScanSettings Settings() const;

 private:
  SANE_Status Get(SANE_Int option, void* value) const;
  SANE_Status Set(SANE_Int option, const void* value, SANE_Int* info);
  SANE_Status Constrain(SANE_Int option, const void* value, SANE_Word* word, bool* inexact) const;
  // What follows from a new value: other options' activity, ranges and values.
  SANE_Int Follow(SANE_Int option);
  void ResetArea();
  void UpdateActivity();
  void SetActive(SANE_Int option, bool active);
  bool Gray() const;

  std::array<SANE_Option_Descriptor, kOptionCount> descriptors_{};
  // Every value is one word: the number, the flag, or a string option's index in its list.
  std::array<SANE_Word, kOptionCount> values_{};
  bool brightnessAutomatic_ = true;
  bool fixedGain_;
  bool sharpnessApplies_;

  std::vector<capture::PictureSize> sizes_;
  std::vector<SANE_String_Const> sizeNames_;
  SANE_Range widthRange_{};
  SANE_Range heightRange_{};
  SANE_Range brightnessRange_{};
  SANE_Range shutterRange_{};
  SANE_Range gainRange_{};
};

}  // namespace lumo::sane
