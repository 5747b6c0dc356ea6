// Frames captured and dropped before the first picture a client keeps, until the automatic
// exposure has settled: from a fresh start its first steps overshoot to a limit and climb back.
#pragma once

#include <atomic>
#include <chrono>

#include "integrations/client/exposure_history.h"
#include "integrations/client/frame_stream.h"

namespace lumo::capture {

struct WarmUpLimits {
  int maxFrames = 200;
  std::chrono::milliseconds timeout{10000};
};

struct WarmUpResult {
  FrameStream::Result result = FrameStream::Result::kNew;
  int skipped = 0;  // new frames dropped
  bool settled = false;
};

// Stops early, unsettled, when `stop` turns true.
WarmUpResult WarmUp(const ControllerBinding& controller, FrameStream& stream,
                    ExposureHistory& exposure, const WarmUpLimits& limits,
                    const std::atomic<bool>& stop);

}  // namespace lumo::capture
