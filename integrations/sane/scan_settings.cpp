/*
 * Turns the chosen settings into the values written over the camera's source record and the frame
 * description a SANE program reads.
 */
#include "integrations/sane/scan_settings.h"

#include "integrations/client/source_controls.h"

namespace lumo::sane {

void SourceChoice::ApplyTo(CSVideoSource* source) const {
  capture::SourceControls controls;
  controls.autoExposure = exposure.automatic;
  if (exposure.automatic) {
    controls.builtInTarget = exposure.builtInTarget;
    controls.brightness = exposure.brightness;
  } else {
    controls.shutter = exposure.shutter;
    // Left unset for a fixed gain, so the gain already in the source record stays.
    if (!exposure.fixedGain) controls.gain = exposure.gain;
  }
  controls.autoWhiteBalance = autoWhiteBalance;
  controls.gamma = gamma;
  controls.sharpness = sharpness;
  controls.ApplyTo(source);
}

SANE_Parameters ScanSettings::Parameters() const {
  SANE_Parameters parameters{};
  parameters.format = gray ? SANE_FRAME_GRAY : SANE_FRAME_RGB;
  parameters.last_frame = SANE_TRUE;
  parameters.depth = 8;
  parameters.pixels_per_line = area.width;
  parameters.lines = area.height;
  // One byte per sample and no padding: a line of 640 pixels takes 1920 bytes in RGB and 640 in
  // gray.
  parameters.bytes_per_line = area.width * (gray ? 1 : 3);
  return parameters;
}

}  // namespace lumo::sane
