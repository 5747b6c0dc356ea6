// The millisecond clock and calendar time; tests may put a clock of their own in their place.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/modules.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Milliseconds since an arbitrary start, wrapping at 2^32.
LUMO_BASE_API DWORD timeGetTime();
LUMO_BASE_API DWORD GetTickCount();
LUMO_BASE_API void GetLocalTime(SYSTEMTIME* time);
LUMO_BASE_API void GetSystemTime(SYSTEMTIME* time);

namespace lumo::base {

// A clock under the test's control: while it lives, the millisecond clock and calendar time read
// from it (the newest one when several live). Sleep and wait timeouts still run in real time.
class __attribute__((visibility("default"))) TestClock {
 public:
  // `localTime` must be a valid date and time; its day of the week is worked out.
  TestClock(uint32_t milliseconds, const SYSTEMTIME& localTime);
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void Advance(uint32_t milliseconds);          // moves both clocks; the millisecond clock wraps
  void SetMilliseconds(uint32_t milliseconds);  // the millisecond clock alone
  uint32_t Milliseconds() const;
  SYSTEMTIME LocalTime() const;
  SYSTEMTIME SystemTime() const;  // local time is taken as UTC

  struct State;  // opaque

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lumo::base
