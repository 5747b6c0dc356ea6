/*
 * Draws frames from the stream and feeds the exposure in effect after each to the history, until
 * that settles or a limit, a stop or a failed read ends the loop.
 */
#include "integrations/client/warm_up.h"

namespace lumo::capture {

WarmUpResult WarmUp(const ControllerBinding& controller, FrameStream& stream,
                    ExposureHistory& exposure, const WarmUpLimits& limits,
                    const std::atomic<bool>& stop,
                    const std::function<void(int skipped)>& dropped) {
  WarmUpResult outcome;
  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  // A history already settled costs no frame. The deadline is tested only between frames, so a
  // stalled Next can overrun it.
  while (!exposure.Settled() && outcome.skipped < limits.maxFrames && !stop.load() &&
         std::chrono::steady_clock::now() < deadline) {
    outcome.result = stream.Next();
    // Without a new frame there is nothing the exposure could have learnt from.
    if (outcome.result != FrameStream::Result::kNew) break;
    exposure.Add(CurrentExposure(controller));
    ++outcome.skipped;
    if (dropped) dropped(outcome.skipped);
  }
  outcome.settled = exposure.Settled();
  return outcome;
}

}  // namespace lumo::capture
