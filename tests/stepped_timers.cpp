#include "tests/stepped_timers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::test {
namespace {

// Only reached when the followed thread is stuck.
constexpr auto kGuardTime = std::chrono::seconds(60);

// Timer and hook procedures carry no data of their own: what they share with the test.
struct Marker {
  std::mutex mutex;
  std::condition_variable changed;
  UINT period = 0;
  HHOOK hook = nullptr;
  UINT_PTR timer = 0;  // on the followed thread
  uint32_t periodsDone = 0;
};

Marker& TheMarker() {
  static Marker marker;
  return marker;
}

void MarkPeriod(HWND, UINT, UINT_PTR timer, DWORD) {
  Marker& marker = TheMarker();
  std::lock_guard lock(marker.mutex);
  // A thread followed before may still run its marker.
  if (timer != marker.timer) return;
  ++marker.periodsDone;
  marker.changed.notify_all();
}

// On the followed thread, with the first message it takes: its marker goes behind its timers.
LRESULT SetMarker(int code, WPARAM wParam, LPARAM lParam) {
  Marker& marker = TheMarker();
  std::unique_lock lock(marker.mutex);
  if (marker.timer == 0) {
    marker.timer = SetTimer(nullptr, 0, marker.period, MarkPeriod);
    marker.changed.notify_all();
  }
  const HHOOK hook = marker.hook;
  lock.unlock();
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

SteppedTimers::SteppedTimers(UINT period)
    : clock_(5000, SYSTEMTIME{1998, 2, 0, 12, 11, 48, 55, 0}), period_(period) {}

SteppedTimers::~SteppedTimers() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  Marker& marker = TheMarker();
  std::lock_guard lock(marker.mutex);
  marker.hook = nullptr;
  marker.timer = 0;
}

bool SteppedTimers::Follow(HWND window) {
  // A thread id of 0 would hook every thread.
  const DWORD thread = window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
  if (thread == 0) return false;
  Marker& marker = TheMarker();
  std::unique_lock lock(marker.mutex);
  if (hook_ != nullptr) return false;
  marker.period = period_;
  marker.timer = 0;
  marker.periodsDone = 0;
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, SetMarker, nullptr, thread);
  marker.hook = hook_;
  if (hook_ == nullptr || !PostMessageA(window, WM_NULL, 0, 0)) return false;
  return marker.changed.wait_for(lock, kGuardTime, [&] { return marker.timer != 0; });
}

bool SteppedTimers::Step() {
  Marker& marker = TheMarker();
  std::unique_lock lock(marker.mutex);
  if (marker.timer == 0) return false;
  const uint32_t done = marker.periodsDone;
  clock_.Advance(period_);
  ++steps_;
  return marker.changed.wait_for(lock, kGuardTime, [&] { return marker.periodsDone > done; });
}

}  // namespace lumo::test
