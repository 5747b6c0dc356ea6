// Frame-rate statistics over 10-second windows and the timing line shown to the user. Rates are
// in tenths of frames per second.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo::transport {

constexpr size_t kTimingLineSize = 1024;

class FrameTiming {
 public:
  // Starts a new window at `now` (milliseconds), with `now` as the last frame's time.
  void Restart(uint32_t now);
  // Counts a frame that arrived at `now` and formats the timing line, with `keyByte` in front.
  void Frame(uint32_t now, uint8_t keyByte, char* line, size_t lineSize);

 private:
  void StartWindow(uint32_t now);

  static constexpr float kNoMinimum = 65535.0f;
  static constexpr uint32_t kWindowMilliseconds = 10000;

  uint32_t lastFrame_ = 0;
  uint32_t windowEnd_ = 0;
  float minimum_ = kNoMinimum;
  float maximum_ = 0.0f;
  float average_ = 0.0f;
  float sum_ = 0.0f;
  uint32_t count_ = 0;
};

}  // namespace lumo::transport
