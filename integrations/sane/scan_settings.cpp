#include "integrations/sane/scan_settings.h"

#include <algorithm>

namespace lumo::sane {

namespace {

// IrisMode values of the source record.
constexpr int32_t kIrisAuto = 1;
constexpr int32_t kIrisTarget = 2;
constexpr int32_t kIrisManual = 3;

// The minimum wins when the bounds cross, as in the Video Source dialog.
uint16_t Clamped(uint16_t value, uint16_t low, uint16_t high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

void SourceChoice::ApplyTo(CSVideoSource* source) const {
  if (exposure.automatic) {
    source->IrisMode = exposure.builtInTarget ? kIrisAuto : kIrisTarget;
    source->Brightness = exposure.brightness;
  } else {
    source->IrisMode = kIrisManual;
    source->Shutter = Clamped(exposure.shutter, source->ShutterMin, source->ShutterMax);
    if (!exposure.fixedGain) {
      source->Gain = Clamped(exposure.gain, source->GainMin, source->GainMax);
    }
  }
  source->AutoWhiteBalance = autoWhiteBalance ? 1 : 0;
  source->Gamma = gamma;
  source->Sharpness = sharpness;
}

SANE_Parameters ScanSettings::Parameters() const {
  SANE_Parameters parameters{};
  parameters.format = gray ? SANE_FRAME_GRAY : SANE_FRAME_RGB;
  parameters.last_frame = SANE_TRUE;
  parameters.depth = 8;
  parameters.pixels_per_line = area.width;
  parameters.lines = area.height;
  parameters.bytes_per_line = area.width * (gray ? 1 : 3);
  return parameters;
}

}  // namespace lumo::sane
