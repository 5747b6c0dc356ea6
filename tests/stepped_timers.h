// Window timers on a test clock, moved one timer period at a time. While the clock stands still
// no timer falls due; each step moves it one period and returns once the followed window's
// thread has handled every timer then due. A thread handles its due timers in the order they
// were set, so a timer of its own, set after the window's, tells when that is.
#pragma once

#include <cstdint>

#include "platform/base/clock.h"
#include "platform/ui/ui_types.h"

namespace lumo::test {

class SteppedTimers {
 public:
  // The test clock stands in for the process's clock from here on.
  explicit SteppedTimers(UINT period);
  ~SteppedTimers();
  SteppedTimers(const SteppedTimers&) = delete;
  SteppedTimers& operator=(const SteppedTimers&) = delete;

  // Follows the thread of `window`, whose timers run with this period and were set since the
  // clock last moved. One thread at a time; false when its thread took no message.
  bool Follow(HWND window);
  // False when the thread never finished the period: it is stuck.
  bool Step();
  uint32_t steps() const { return steps_; }

 private:
  base::TestClock clock_;
  const UINT period_;
  HHOOK hook_ = nullptr;
  uint32_t steps_ = 0;
};

}  // namespace lumo::test
