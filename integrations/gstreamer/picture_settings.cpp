/*
 * Combines optional settings and writes those that are given into a source record; a setting left
 * open leaves its field untouched. ApplyTo handles brightness before the exposure switch, because
 * both can change IrisMode and the switch has the last word.
 */
#include "integrations/gstreamer/picture_settings.h"

#include <algorithm>

namespace lumo::gst {
namespace {

template <typename T>
void Take(std::optional<T>& mine, const std::optional<T>& later) {
  if (later) mine = later;
}

// The controller's rule for crossed bounds: the minimum wins.
uint16_t Within(uint16_t value, uint16_t low, uint16_t high) {
  // With value 5, low 10 and high 3, min gives 3 and max then gives 10.
  return std::max(std::min(value, high), low);
}

}  // namespace

bool PictureSettings::Empty() const {
  return !autoExposure && !brightness && !shutter && !gain && !autoWhiteBalance && !red && !green &&
         !blue && !gamma && !sharpness;
}

void PictureSettings::Merge(const PictureSettings& later) {
  Take(autoExposure, later.autoExposure);
  Take(brightness, later.brightness);
  Take(shutter, later.shutter);
  Take(gain, later.gain);
  Take(autoWhiteBalance, later.autoWhiteBalance);
  Take(red, later.red);
  Take(green, later.green);
  Take(blue, later.blue);
  Take(gamma, later.gamma);
  Take(sharpness, later.sharpness);
}

void PictureSettings::ApplyTo(CSVideoSource* source) const {
  // A brightness asked for while the exposure is automatic is its target.
  if (brightness) {
    source->Brightness = *brightness;
    // In manual mode the brightness is stored but the mode stays manual.
    if (AutoExposure(*source)) source->IrisMode = kIrisTarget;
  }
  if (autoExposure) {
    if (!*autoExposure) {
      source->IrisMode = kIrisManual;
    } else if (!AutoExposure(*source)) {
      // Reached only from a mode that is not automatic: with a brightness given it becomes
      // kIrisTarget, without one kIrisAuto. A record already automatic keeps its mode, so a target
      // set earlier survives.
      source->IrisMode = brightness ? kIrisTarget : kIrisAuto;
    }
  }
  if (shutter) source->Shutter = Within(*shutter, source->ShutterMin, source->ShutterMax);
  if (gain) source->Gain = Within(*gain, source->GainMin, source->GainMax);
  if (autoWhiteBalance) source->AutoWhiteBalance = *autoWhiteBalance ? 1 : 0;
  if (red) source->Red = *red;
  if (green) source->Green = *green;
  if (blue) source->Blue = *blue;
  if (gamma) source->Gamma = *gamma;
  if (sharpness) source->Sharpness = static_cast<int32_t>(*sharpness);
}

bool AutoExposure(const CSVideoSource& source) {
  return source.IrisMode == kIrisAuto || source.IrisMode == kIrisTarget;
}

}  // namespace lumo::gst
