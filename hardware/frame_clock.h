// The host controller's 1 ms frame clock. Realtime pacing waits on it; a test can put a manual
// clock in its place so that pacing is counted in frames rather than measured in wall time.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

class LUMO_HARDWARE_API FrameClock {
 public:
  virtual ~FrameClock() = default;
  // The number of the bus frame now running.
  virtual uint64_t Now() = 0;
  // Returns once frame `frame` has begun.
  virtual void WaitUntil(uint64_t frame) = 0;
};

// Frames of 1 ms of the steady clock, counted from the clock's creation.
class LUMO_HARDWARE_API SteadyFrameClock final : public FrameClock {
 public:
  SteadyFrameClock();
  uint64_t Now() override;
  void WaitUntil(uint64_t frame) override;

 private:
  std::chrono::steady_clock::time_point epoch_;
};

// Time moves only when someone waits: waiting for a frame makes it the current one at once.
class LUMO_HARDWARE_API ManualFrameClock final : public FrameClock {
 public:
  uint64_t Now() override;
  void WaitUntil(uint64_t frame) override;
  void Advance(uint64_t frames);

 private:
  std::mutex mutex_;
  uint64_t now_ = 0;
};

}  // namespace lumo::hardware
