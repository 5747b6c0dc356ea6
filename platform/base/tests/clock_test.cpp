/*
 * Checks that a living TestClock replaces both the millisecond counter and the calendar time, and
 * that the real clocks come back once the last one is gone. The tests start a clock at a chosen
 * count and date, move it with Advance or SetMilliseconds, and read it back through the platform's
 * time calls. Calendar builds the dates and Fields turns them into tuples that can be compared.
 * The clocks are process-wide state, so each TestClock is confined to a scope. The last test runs
 * without one and compares with the host's own time functions.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <tuple>
#include <utility>

namespace {

using lumo::base::TestClock;

// Leaves wDayOfWeek at zero, so a test that compares all fields must fill in the expected day
// itself. The clock works the day out from the date.
SYSTEMTIME Calendar(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                    WORD milliseconds) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

auto Fields(const SYSTEMTIME& t) {
  return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond,
                         t.wMilliseconds);
}

TEST(TestClock, ReplacesBothClocksWhileItLives) {
  TestClock clock(1000, Calendar(2024, 5, 17, 9, 30, 0, 250));
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(GetTickCount(), 1000u);
  SYSTEMTIME local;
  GetLocalTime(&local);
  // 17 May 2024 was a Friday.
  EXPECT_EQ(Fields(local), std::make_tuple(2024, 5, 17, 5, 9, 30, 0, 250));
  SYSTEMTIME system;
  GetSystemTime(&system);
  EXPECT_EQ(Fields(system), Fields(local));

  clock.SetMilliseconds(5);
  EXPECT_EQ(timeGetTime(), 5u);
  GetLocalTime(&local);
  EXPECT_EQ(local.wMilliseconds, 250);  // only the millisecond clock was set
}

TEST(TestClock, AdvanceCarriesThroughTheCalendar) {
  struct Case {
    SYSTEMTIME start;
    uint32_t advance;
    SYSTEMTIME expected;
    WORD expectedDayOfWeek;
  };
  // The rows cross a leap day (2000 divides by 400), a year's end, a century's end and a February
  // of 28 days. In the second, 500 + 600 ms makes one second and 100 ms, which carries from
  // 23:59:59 into the new year.
  const Case cases[] = {
      {Calendar(2000, 2, 28, 23, 59, 59, 999), 1, Calendar(2000, 2, 29, 0, 0, 0, 0), 2},
      {Calendar(2000, 12, 31, 23, 59, 59, 500), 600, Calendar(2001, 1, 1, 0, 0, 0, 100), 1},
      {Calendar(1999, 12, 31, 12, 0, 0, 0), 12 * 3600 * 1000, Calendar(2000, 1, 1, 0, 0, 0, 0), 6},
      {Calendar(2023, 2, 28, 10, 0, 0, 0), 24 * 3600 * 1000, Calendar(2023, 3, 1, 10, 0, 0, 0), 3},
  };
  for (const Case& c : cases) {
    TestClock clock(0, c.start);
    clock.Advance(c.advance);
    SYSTEMTIME expected = c.expected;
    expected.wDayOfWeek = c.expectedDayOfWeek;
    EXPECT_EQ(Fields(clock.LocalTime()), Fields(expected))
        << c.start.wYear << "-" << c.start.wMonth;
    EXPECT_EQ(timeGetTime(), c.advance);
  }
}

TEST(TestClock, MillisecondClockWrapsAt32Bits) {
  // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. The calendar moves on by the
  // full 0x20, or 32 ms.
  TestClock clock(0xFFFFFFF0u, Calendar(2020, 1, 1, 0, 0, 0, 0));
  clock.Advance(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);
  // The calendar does not wrap with it.
  EXPECT_EQ(Fields(clock.LocalTime()), Fields([] {
              SYSTEMTIME t = Calendar(2020, 1, 1, 0, 0, 0, 32);
              t.wDayOfWeek = 3;
              return t;
            }()));
}

TEST(TestClock, NewestLivingClockWinsAndTheRealClockReturns) {
  const DWORD before = timeGetTime();
  {
    TestClock outer(100, Calendar(2010, 1, 1, 0, 0, 0, 0));
    // Held by pointer so that the clocks can end in an order other than the reverse of their
    // creation.
    auto inner = std::make_unique<TestClock>(200, Calendar(2011, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(timeGetTime(), 200u);
    auto newest = std::make_unique<TestClock>(300, Calendar(2012, 1, 1, 0, 0, 0, 0));
    inner.reset();  // ends out of order
    EXPECT_EQ(timeGetTime(), 300u);
    // The turn passes to the outer clock, not to the inner one that has already ended.
    newest.reset();
    EXPECT_EQ(timeGetTime(), 100u);
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wYear, 2010);
  }
  const DWORD after = timeGetTime();
  // The unsigned difference stays small even if the counter wraps between the two reads.
  EXPECT_LE(static_cast<DWORD>(after - before), 60u * 1000u);  // the steady clock again
  EXPECT_LE(static_cast<DWORD>(GetTickCount() - after), 60u * 1000u);
}

TEST(RealClock, CalendarAgreesWithTheHostClock) {
  // The host's date before and after the call: a midnight in between gives one or the other.
  auto hostDate = [](tm* (*convert)(const time_t*, tm*)) {
    const time_t now = time(nullptr);
    tm broken{};
    convert(&now, &broken);
    return std::make_tuple(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday,
                           broken.tm_wday);
  };
  auto date = [](const SYSTEMTIME& t) {
    // Widened to int to give the same tuple type as hostDate.
    return std::make_tuple(int{t.wYear}, int{t.wMonth}, int{t.wDay}, int{t.wDayOfWeek});
  };
  for (auto [get, convert] :
       {std::make_pair(GetLocalTime, localtime_r), std::make_pair(GetSystemTime, gmtime_r)}) {
    const auto before = hostDate(convert);
    SYSTEMTIME time;
    get(&time);
    const auto after = hostDate(convert);
    EXPECT_TRUE(date(time) == before || date(time) == after);
    EXPECT_LT(time.wHour, 24);
    EXPECT_LT(time.wMilliseconds, 1000);
  }
  GetLocalTime(nullptr);  // tolerated
}

}  // namespace
