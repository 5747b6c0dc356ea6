// The millisecond clock and calendar time; tests may put a clock of their own in their place.
#pragma once

#include <cstdint>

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

// A clock under the test's control: while installed, the millisecond clock and calendar time
// read from it. Sleep still waits in real time.
class __attribute__((visibility("default"))) TestClock {
 public:
  TestClock(uint32_t milliseconds, const SYSTEMTIME& localTime);
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void Advance(uint32_t milliseconds);  // moves both clocks
  void SetMilliseconds(uint32_t milliseconds);
  uint32_t Milliseconds() const;
  SYSTEMTIME LocalTime() const;
  SYSTEMTIME SystemTime() const;  // local time is taken as UTC

 private:
  struct State;
  State* state_;
};

}  // namespace lumo::base
