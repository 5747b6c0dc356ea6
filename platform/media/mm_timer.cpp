// One thread runs every multimedia timer's callbacks, in the order they fall due.
#include "platform/media/mm_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/clock.h"

namespace lumo::media {
namespace {

// The platform clock may be a test clock that moves by itself, so the thread looks again at
// least this often.
constexpr auto kLongestSleep = std::chrono::milliseconds(10);

struct Timer {
  DWORD due;
  UINT period;  // 0 for a one-shot timer
  LPTIMECALLBACK callback;
  DWORD_PTR user;
};

// True when `a` is at or after `b` on the wrapping millisecond clock.
bool NotBefore(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) >= 0; }

class TimerThread {
 public:
  ~TimerThread() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  UINT Add(UINT delay, bool periodic, LPTIMECALLBACK callback, DWORD_PTR user) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    UINT id = next_++;
    if (id == 0) id = next_++;
    timers_[id] = Timer{timeGetTime() + delay, periodic ? delay : 0, callback, user};
    changed_.notify_all();
    return id;
  }

  bool Remove(UINT id) {
    std::lock_guard lock(mutex_);
    return timers_.erase(id) != 0;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
      const DWORD now = timeGetTime();
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (NotBefore(now, it->second.due) &&
            (due == timers_.end() || NotBefore(due->second.due, it->second.due))) {
          due = it;
        }
      }
      if (due == timers_.end()) {
        changed_.wait_for(lock, std::chrono::milliseconds(WaitMilliseconds(now)));
        continue;
      }
      const UINT id = due->first;
      const Timer timer = due->second;
      if (timer.period == 0) {
        timers_.erase(due);
      } else {
        due->second.due += timer.period;
      }
      lock.unlock();
      timer.callback(id, 0, timer.user, 0, 0);
      lock.lock();
    }
  }

  // Until the next timer falls due, but never longer than kLongestSleep.
  int64_t WaitMilliseconds(DWORD now) const {
    int64_t wait = kLongestSleep.count();
    for (const auto& [id, timer] : timers_) {
      const int64_t left = static_cast<int32_t>(timer.due - now);
      if (left < wait) wait = left;
    }
    return wait < 1 ? 1 : wait;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<UINT, Timer> timers_;
  UINT next_ = 1;
  bool ending_ = false;
  std::thread thread_;
};

TimerThread& Timers() {
  static TimerThread timers;
  return timers;
}

struct PeriodRequests {
  std::mutex mutex;
  std::map<UINT, int> counts;
};

PeriodRequests& Periods() {
  static PeriodRequests periods;
  return periods;
}

}  // namespace
}  // namespace lumo::media

using namespace lumo::media;

UINT timeSetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT flags) {
  constexpr UINT kOffered = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;
  if (callback == nullptr || delay < kTimerPeriodMin || delay > kTimerPeriodMax) return 0;
  if ((flags & ~kOffered) != 0) return 0;
  try {
    return Timers().Add(delay, (flags & TIME_PERIODIC) != 0, callback, user);
  } catch (...) {
    return 0;
  }
}

MMRESULT timeKillEvent(UINT timerId) {
  return Timers().Remove(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (caps == nullptr || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kTimerPeriodMin;
  caps->wPeriodMax = kTimerPeriodMax;
  return TIMERR_NOERROR;
}

// The host's timers are already fine-grained; the requests are only counted so that an end
// without its beginning is refused.
MMRESULT timeBeginPeriod(UINT period) {
  if (period < kTimerPeriodMin || period > kTimerPeriodMax) return TIMERR_NOCANDO;
  PeriodRequests& periods = Periods();
  std::lock_guard lock(periods.mutex);
  ++periods.counts[period];
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  PeriodRequests& periods = Periods();
  std::lock_guard lock(periods.mutex);
  auto it = periods.counts.find(period);
  if (it == periods.counts.end()) return TIMERR_NOCANDO;
  if (--it->second == 0) periods.counts.erase(it);
  return TIMERR_NOERROR;
}
