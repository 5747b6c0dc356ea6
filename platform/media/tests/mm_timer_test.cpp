/*
 * Checks the multimedia timer through its public calls, mostly on a test clock advanced by hand.
 * Callbacks run on the timer's thread and record themselves in a Ticks, which the test thread
 * polls. WaitFor bounds the wait for calls that must come, and Settle leaves time for calls that
 * must not come to show themselves.
 */
#include "platform/media/mm_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"

namespace lumo::media {
namespace {

struct Ticks {
  std::atomic<int> count{0};
  std::atomic<UINT> lastId{0};
  std::thread::id thread;
  bool killInCallback = false;

  static void Callback(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* self = reinterpret_cast<Ticks*>(user);
    self->thread = std::this_thread::get_id();
    self->lastId = id;
    if (self->killInCallback) timeKillEvent(id);
    // Counted last, so a test that sees the new count also sees the id and thread stored before
    // it.
    ++self->count;
  }
};

// Bounded waits in real time; the assertions are about counts, never about speed.
bool WaitFor(const std::atomic<int>& value, int atLeast) {
  // Gives up after 500 sleeps of 5 ms, about 2.5 seconds.
  for (int i = 0; i < 500 && value < atLeast; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return value >= atLeast;
}

// Several times the 10 ms after which the timer thread looks at the clock again.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

class TimerOnTestClock : public testing::Test {
 protected:
  lumo::base::TestClock clock_{1000, SYSTEMTIME{2001, 5, 0, 14, 12, 0, 0, 0}};
};

TEST_F(TimerOnTestClock, PeriodicFiresOncePerPeriodPassedOnItsOwnThread) {
  Ticks ticks;
  const UINT id = timeSetEvent(1000, 10, Ticks::Callback, reinterpret_cast<DWORD_PTR>(&ticks),
                               TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
  ASSERT_NE(id, 0u);
  // One millisecond short of the period, so nothing may fire yet.
  clock_.Advance(999);
  Settle();
  EXPECT_EQ(ticks.count, 0);
  clock_.Advance(1);
  ASSERT_TRUE(WaitFor(ticks.count, 1));
  EXPECT_EQ(ticks.lastId, id);
  EXPECT_NE(ticks.thread, std::this_thread::get_id());
  clock_.Advance(3000);  // fell behind by three periods
  // One call came before and three more are now due: the due time moves on by one period per call,
  // so missed periods are not merged.
  ASSERT_TRUE(WaitFor(ticks.count, 4));
  Settle();
  EXPECT_EQ(ticks.count, 4);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  clock_.Advance(5000);
  Settle();
  EXPECT_EQ(ticks.count, 4);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(TimerOnTestClock, OneShotFiresOnceAndIsGone) {
  Ticks ticks;
  const UINT id =
      timeSetEvent(50, 0, Ticks::Callback, reinterpret_cast<DWORD_PTR>(&ticks), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  // Four times the delay, yet one call is right, because a one-shot timer is erased before its
  // callback runs.
  clock_.Advance(200);
  ASSERT_TRUE(WaitFor(ticks.count, 1));
  clock_.Advance(200);
  Settle();
  EXPECT_EQ(ticks.count, 1);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(TimerOnTestClock, ACallbackMayKillItsOwnTimer) {
  Ticks ticks;
  ticks.killInCallback = true;
  const UINT id =
      timeSetEvent(100, 0, Ticks::Callback, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Ten periods fall due at once, but the first callback removes the timer and the other nine
  // never fire. The timer thread releases its lock around the callback, so the kill does not
  // deadlock.
  clock_.Advance(1000);
  ASSERT_TRUE(WaitFor(ticks.count, 1));
  Settle();
  EXPECT_EQ(ticks.count, 1);
}

TEST(Timer, RunsOnTheRealClock) {
  Ticks ticks;
  const UINT id =
      timeSetEvent(5, 1, Ticks::Callback, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(WaitFor(ticks.count, 3));
  timeKillEvent(id);
}

TEST(Timer, RefusesWhatItCannotDo) {
  Ticks ticks;
  const auto user = reinterpret_cast<DWORD_PTR>(&ticks);
  EXPECT_EQ(timeSetEvent(0, 0, Ticks::Callback, user, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(kTimerPeriodMax + 1, 0, Ticks::Callback, user, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, user, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, Ticks::Callback, user, 0x10 /* event callback */), 0u);
  // 0 is the failure result of timeSetEvent and is skipped when ids are handed out.
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);

  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);

  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  // Requests are counted for each period value, so an end succeeds only while a begin of the same
  // value is outstanding.
  EXPECT_EQ(timeEndPeriod(10), TIMERR_NOCANDO);  // never begun
  EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(10), TIMERR_NOCANDO);
}

}  // namespace
}  // namespace lumo::media
