// Everything one scan is asked to do, as the options stand when it starts.
#pragma once

#include <sane/sane.h>

#include <cstdint>

#include "common/cs_video_source.h"
#include "integrations/client/format_request.h"
#include "integrations/client/rgb_area_copy.h"

namespace lumo::sane {

struct ExposureChoice {
  bool automatic = true;
  bool builtInTarget = true;  // automatic, aiming at the colour library's own target
  uint16_t brightness = 0;    // the target otherwise
  uint16_t shutter = 0;       // manual
  uint16_t gain = 0;          // manual, unless the camera's gain is fixed
  bool fixedGain = false;
};

struct SourceChoice {
  ExposureChoice exposure;
  bool autoWhiteBalance = true;
  uint16_t gamma = 18;  // times ten
  int32_t sharpness = 1;

  // The choices written over the source record the controller read from the settings.
  void ApplyTo(CSVideoSource* source) const;
};

struct ScanSettings {
  capture::FormatRequest format;
  SourceChoice source;
  capture::PictureArea area;
  bool gray = false;

  SANE_Parameters Parameters() const;
};

}  // namespace lumo::sane
