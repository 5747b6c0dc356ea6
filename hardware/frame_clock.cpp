/*
 * Counts 1 ms bus frames, either from the steady clock or from a counter moved by its callers. The
 * steady clock measures and waits from one epoch, so both methods agree on when a frame begins.
 */
#include "hardware/frame_clock.h"

#include <thread>

namespace lumo::hardware {

SteadyFrameClock::SteadyFrameClock() : epoch_(std::chrono::steady_clock::now()) {}

uint64_t SteadyFrameClock::Now() {
  const auto elapsed = std::chrono::steady_clock::now() - epoch_;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SteadyFrameClock::WaitUntil(uint64_t frame) {
  // Absolute deadlines, so that late wake-ups do not add up over a long transfer.
  std::this_thread::sleep_until(epoch_ + std::chrono::milliseconds(frame));
}

uint64_t ManualFrameClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualFrameClock::WaitUntil(uint64_t frame) {
  std::lock_guard lock(mutex_);
  // The clock never runs backwards: waiting at frame 10 for frame 7 leaves it at 10.
  if (frame > now_) now_ = frame;
}

void ManualFrameClock::Advance(uint64_t frames) {
  std::lock_guard lock(mutex_);
  now_ += frames;
}

}  // namespace lumo::hardware
