#include "integrations/client/warm_up.h"

namespace lumo::capture {

WarmUpResult WarmUp(const ControllerBinding& controller, FrameStream& stream,
                    ExposureHistory& exposure, const WarmUpLimits& limits,
                    const std::atomic<bool>& stop) {
  WarmUpResult outcome;
  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  while (!exposure.Settled() && outcome.skipped < limits.maxFrames && !stop.load() &&
         std::chrono::steady_clock::now() < deadline) {
    outcome.result = stream.Next();
    if (outcome.result != FrameStream::Result::kNew) return outcome;
    exposure.Add(CurrentExposure(controller));
    ++outcome.skipped;
  }
  outcome.settled = exposure.Settled();
  return outcome;
}

}  // namespace lumo::capture
