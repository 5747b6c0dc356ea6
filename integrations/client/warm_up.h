// Frames captured and dropped before the first picture a client keeps, until the automatic
// exposure has settled: from a fresh start its first steps overshoot to a limit and climb back.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "integrations/client/exposure_history.h"
#include "integrations/client/frame_stream.h"

namespace lumo::capture {

// From a fresh start the simulated cameras settle within about 30 frames; at the bus's real pace
// the slowest, a whole 640 x 480 field in the Hi-Speed mode, takes about 10 s for them.
struct WarmUpLimits {
  int maxFrames = 200;
  std::chrono::milliseconds timeout{30000};
};

struct WarmUpResult {
  FrameStream::Result result = FrameStream::Result::kNew;
  int skipped = 0;  // new frames dropped
  bool settled = false;
};

// Stops early, unsettled, when `stop` turns true. `dropped`, when given, is told the count after
// every frame dropped.
WarmUpResult WarmUp(const ControllerBinding& controller, FrameStream& stream,
                    ExposureHistory& exposure, const WarmUpLimits& limits,
                    const std::atomic<bool>& stop,
                    const std::function<void(int skipped)>& dropped = {});

}  // namespace lumo::capture
