// The millisecond clock is the monotonic clock, so it never jumps when the wall clock is set;
// the calendar comes from the wall clock. A test clock, while it lives, stands in for both.
#include "platform/base/clock.h"

#include <time.h>

#include <chrono>
#include <mutex>

namespace lumo::base {

// Both times are read and changed under the mutex of InstalledClocks, not one of their own.
struct TestClock::State {
  uint32_t milliseconds;
  int64_t localMilliseconds;  // since 1970-01-01 00:00, the local calendar counted as UTC
  State* previous;            // the clock this one hides
};

namespace {

// A linked list of the living test clocks, newest first. The pointers do not own: each State
// belongs to its TestClock, which must unlink it before it is freed.
struct InstalledClocks {
  std::mutex mutex;
  TestClock::State* newest = nullptr;
};

InstalledClocks& TheInstalledClocks() {
  // Never destroyed, so a thread that asks for the time while the process exits still finds a
  // usable mutex.
  static InstalledClocks* clocks = new InstalledClocks;
  return *clocks;
}

// The day of the week is not read, so a caller may leave it unset. 1970-01-02 00:00:01.500 gives
// 86400000 + 1500 = 86401500.
int64_t MillisecondsFromCalendar(const SYSTEMTIME& time) {
  using namespace std::chrono;
  const sys_days date = year{time.wYear} / month{time.wMonth} / day{time.wDay};
  const milliseconds sinceMidnight = hours{time.wHour} + minutes{time.wMinute} +
                                     seconds{time.wSecond} + milliseconds{time.wMilliseconds};
  return (duration_cast<milliseconds>(date.time_since_epoch()) + sinceMidnight).count();
}

SYSTEMTIME CalendarFromMilliseconds(int64_t value) {
  using namespace std::chrono;
  const sys_time<milliseconds> moment{milliseconds{value}};
  // floor rounds towards the past, which keeps the time of day non-negative before 1970 too: -1
  // becomes 1969-12-31 23:59:59.999.
  const sys_days date = floor<days>(moment);
  const year_month_day ymd{date};
  const hh_mm_ss<milliseconds> clock{moment - date};
  SYSTEMTIME time;
  time.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  // c_encoding counts from Sunday = 0, as tm_wday does in FromBrokenDown, so test and wall clocks
  // agree.
  time.wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
  time.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
  time.wHour = static_cast<WORD>(clock.hours().count());
  time.wMinute = static_cast<WORD>(clock.minutes().count());
  time.wSecond = static_cast<WORD>(clock.seconds().count());
  time.wMilliseconds = static_cast<WORD>(clock.subseconds().count());
  return time;
}

SYSTEMTIME FromBrokenDown(const tm& broken, long nanoseconds) {
  SYSTEMTIME time;
  // tm counts years from 1900 and months from 0.
  time.wYear = static_cast<WORD>(broken.tm_year + 1900);
  time.wMonth = static_cast<WORD>(broken.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(broken.tm_wday);
  time.wDay = static_cast<WORD>(broken.tm_mday);
  time.wHour = static_cast<WORD>(broken.tm_hour);
  time.wMinute = static_cast<WORD>(broken.tm_min);
  time.wSecond = static_cast<WORD>(broken.tm_sec > 59 ? 59 : broken.tm_sec);  // no leap second
  time.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
  return time;
}

// The wall clock, broken down by `convert` (localtime_r or gmtime_r).
SYSTEMTIME WallClock(tm* (*convert)(const time_t*, tm*)) {
  // Seconds and nanoseconds come from one reading, so the milliseconds belong to the second they
  // are shown with.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm broken{};
  convert(&now.tv_sec, &broken);
  return FromBrokenDown(broken, now.tv_nsec);
}

// Reads the newest test clock through `read`, or returns false when none lives.
template <typename Read>
bool ReadTestClock(Read read) {
  // The callback runs with the mutex held. That keeps the State alive, since the destructor needs
  // the same mutex to unlink it, but it also means `read` must not call anything that locks it
  // again.
  InstalledClocks& clocks = TheInstalledClocks();
  std::lock_guard lock(clocks.mutex);
  if (clocks.newest == nullptr) return false;
  read(*clocks.newest);
  return true;
}

DWORD MillisecondClock() {
  // Set only when a test clock lives; the return value of ReadTestClock guards its use.
  DWORD value;
  if (ReadTestClock([&](const TestClock::State& state) { value = state.milliseconds; })) {
    return value;
  }
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count starts again at 0 after about 49.7 days. Unsigned
  // subtraction of two readings still gives the right interval across one wrap.
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

// The test clock's calendar, or false when none lives.
bool TestCalendar(SYSTEMTIME* time) {
  return ReadTestClock([&](const TestClock::State& state) {
    *time = CalendarFromMilliseconds(state.localMilliseconds);
  });
}

}  // namespace

TestClock::TestClock(uint32_t milliseconds, const SYSTEMTIME& localTime)
    : state_(std::make_unique<State>(
          State{milliseconds, MillisecondsFromCalendar(localTime), nullptr})) {
  InstalledClocks& clocks = TheInstalledClocks();
  std::lock_guard lock(clocks.mutex);
  // The link to the hidden clock is read under the same lock that publishes this one, so two
  // clocks created at once cannot lose each other.
  state_->previous = clocks.newest;
  clocks.newest = state_.get();
}

TestClock::~TestClock() {
  InstalledClocks& clocks = TheInstalledClocks();
  std::lock_guard lock(clocks.mutex);
  // Clocks may end in any order: unlink this one wherever it is.
  for (State** link = &clocks.newest; *link != nullptr; link = &(*link)->previous) {
    // With clocks A, B and C created in that order, ending B makes C's `previous` point to A, and
    // C stays the newest. The State itself is freed after this body, when nothing in the list
    // leads to it.
    if (*link == state_.get()) {
      *link = state_->previous;
      break;
    }
  }
}

void TestClock::Advance(uint32_t milliseconds) {
  std::lock_guard lock(TheInstalledClocks().mutex);
  // The 32-bit count wraps, 0xFFFFFFFF advanced by 2 being 1, while the 64-bit calendar value
  // simply goes on. A clock hidden by a newer one moves too, but that shows outside only once the
  // newer one ends.
  state_->milliseconds += milliseconds;
  state_->localMilliseconds += milliseconds;
}

void TestClock::SetMilliseconds(uint32_t milliseconds) {
  std::lock_guard lock(TheInstalledClocks().mutex);
  state_->milliseconds = milliseconds;
}

uint32_t TestClock::Milliseconds() const {
  std::lock_guard lock(TheInstalledClocks().mutex);
  return state_->milliseconds;
}

SYSTEMTIME TestClock::LocalTime() const {
  std::lock_guard lock(TheInstalledClocks().mutex);
  return CalendarFromMilliseconds(state_->localMilliseconds);
}

SYSTEMTIME TestClock::SystemTime() const { return LocalTime(); }

}  // namespace lumo::base

using namespace lumo::base;

DWORD timeGetTime() { return MillisecondClock(); }

DWORD GetTickCount() { return MillisecondClock(); }

void GetLocalTime(SYSTEMTIME* time) {
  // A null pointer is ignored. The wall clock is asked only when no test clock has filled the
  // result.
  if (time != nullptr && !TestCalendar(time)) *time = WallClock(localtime_r);
}

void GetSystemTime(SYSTEMTIME* time) {
  if (time != nullptr && !TestCalendar(time)) *time = WallClock(gmtime_r);
}
