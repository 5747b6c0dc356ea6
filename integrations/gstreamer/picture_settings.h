// The picture settings a user asks of the element, each left open to keep the camera's own:
// written into the colour separation's source record, within the open camera's bounds.
#pragma once

#include <cstdint>
#include <optional>

#include "common/cs_video_source.h"

namespace lumo::gst {

enum class Sharpness : int32_t { kSoft = 0, kStandard = 1, kHard = 2 };

// The colour separation's exposure modes.
constexpr int32_t kIrisAuto = 1;
constexpr int32_t kIrisTarget = 2;  // automatic, towards Brightness
constexpr int32_t kIrisManual = 3;

struct PictureSettings {
  std::optional<bool> autoExposure;
  std::optional<uint16_t> brightness;
  std::optional<uint16_t> shutter;
  std::optional<uint16_t> gain;
  std::optional<bool> autoWhiteBalance;
  std::optional<int32_t> red;
  std::optional<int32_t> green;
  std::optional<int32_t> blue;
  std::optional<uint16_t> gamma;
  std::optional<Sharpness> sharpness;

  bool Empty() const;
  // Each setting of `later` replaces this one's.
  void Merge(const PictureSettings& later);
  // The settings given, into `source`; shutter and gain kept within its bounds.
  void ApplyTo(CSVideoSource* source) const;
};

bool AutoExposure(const CSVideoSource& source);

}  // namespace lumo::gst
