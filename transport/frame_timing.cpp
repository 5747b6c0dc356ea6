#include "transport/frame_timing.h"

#include <cstdio>

namespace lumo::transport {
namespace {

// A rate as "%2d.%d" takes it: the whole frames per second and the tenth.
struct Printed {
  int whole;
  int tenth;
};

Printed Print(float tenths) {
  return {static_cast<int>(tenths * 0.1), static_cast<int>(tenths) % 10};
}

}  // namespace

void FrameTiming::Restart(uint32_t now) {
  lastFrame_ = now;
  StartWindow(now);
}

void FrameTiming::StartWindow(uint32_t now) {
  windowEnd_ = now + kWindowMilliseconds;
  minimum_ = kNoMinimum;
  maximum_ = 0.0f;
  sum_ = 0.0f;
  count_ = 0;
}

void FrameTiming::Frame(uint32_t now, uint8_t keyByte, char* line, size_t lineSize) {
  // Two frames within one millisecond count as a millisecond apart, so the rate stays finite
  // (at most 1000 fps).
  uint32_t elapsed = now - lastFrame_;
  if (elapsed == 0) elapsed = 1;
  const float rate = 10000.0f / static_cast<float>(elapsed);
  if (!(rate > minimum_)) minimum_ = rate;
  if (!(rate < maximum_)) maximum_ = rate;

  const Printed low = Print(minimum_);
  const Printed high = Print(maximum_);
  const Printed average = Print(average_);
  const Printed current = Print(rate);
  std::snprintf(line, lineSize, "[%2Xh] %2d.%d - %2d.%d [%2d.%d] now %2d.%dfps", keyByte, low.whole,
                low.tenth, high.whole, high.tenth, average.whole, average.tenth, current.whole,
                current.tenth);

  // Wrap-safe: the clock runs round every 49.7 days.
  if (static_cast<int32_t>(now - windowEnd_) < 0) {
    ++count_;
    sum_ += rate;
  } else {
    // A window without frames has no average; it shows as 0.
    average_ = count_ != 0 ? sum_ / static_cast<float>(count_) : 0.0f;
    StartWindow(now);
  }
  lastFrame_ = now;
}

}  // namespace lumo::transport
