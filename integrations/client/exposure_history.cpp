/*
 * Reads the current shutter and gain and counts the frames in a row that left them unchanged; one
 * differing frame restarts that count at 0.
 */
#include "integrations/client/exposure_history.h"

namespace lumo::capture {

Exposure CurrentExposure(const ControllerBinding& controller) {
  CSVideoSource source{};
  controller.GetCSVideoSource(&source);
  return {source.Shutter, source.Gain};
}

ExposureHistory::ExposureHistory(Exposure start) : current_(start) {}

void ExposureHistory::Add(Exposure next) {
  ++frames_;
  unchangedFrames_ = next == current_ ? unchangedFrames_ + 1 : 0;
  current_ = next;
}

}  // namespace lumo::capture
