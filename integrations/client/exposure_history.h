// The automatic exposure's Shutter and Gain frame after frame, and whether they have settled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "integrations/client/controller_binding.h"

namespace lumo::capture {

struct Exposure {
  uint16_t shutter = 0;
  uint16_t gain = 0;
  bool operator==(const Exposure&) const = default;
};

// The values the automatic exposure has chosen for the next frame; only while the controller is
// open.
Exposure CurrentExposure(const ControllerBinding& controller);

class ExposureHistory {
 public:
  // Frames without a change that count as settled.
  static constexpr size_t kSettledFrames = 10;

  // The values in effect before the first frame.
  explicit ExposureHistory(Exposure start);
  // The values chosen from one more frame.
  void Add(Exposure next);

  Exposure Current() const { return current_; }
  // Frames added so far.
  size_t Frames() const { return frames_; }
  // True when the last kSettledFrames frames all left the values as they were.
  bool Settled() const { return unchangedFrames_ >= kSettledFrames; }
  // Whether Settled() says anything yet: before kSettledFrames frames it cannot be true.
  bool Known() const { return frames_ >= kSettledFrames; }

 private:
  Exposure current_;
  size_t frames_ = 0;
  size_t unchangedFrames_ = 0;
};

}  // namespace lumo::capture
