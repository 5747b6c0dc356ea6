/*
 * Runs the countdown across two threads. Press starts or cancels it; the multimedia timer then
 * calls OnTimer each second, and Tick counts, plays the sounds and posts messages to a hidden
 * relay window. RelayProc receives these on the thread that made the object and passes them to
 * ShowRemaining and Finish, which touch the main window. The live lock orders starting, stopping
 * and ticking, and the countdown number carried by each message tells a stale message from a
 * current one.
 */
#include "twain/self_timer.h"

#include <mutex>
#include <set>

#include "platform/base/resources.h"
#include "platform/media/mm_timer.h"
#include "platform/media/play_sound.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::twain {

namespace {

constexpr UINT kPeriod = 1000;
constexpr UINT kResolution = 10;
constexpr int kLoadedTextChars = 31;
// To the relay window; wParam: the countdown.
constexpr UINT kRemainMessage = WM_APP + 0x163;  // lParam: seconds remaining
constexpr UINT kFinishMessage = WM_APP + 0x164;

// The timers alive, so that a callback already on its way when its timer died finds nothing
// rather than a freed timer. Held while a callback runs.
std::mutex& LiveLock() {
  static std::mutex lock;
  return lock;
}
std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

void PlayResourceSound(WORD id, HMODULE resources) {
  // Synchronous, so the live lock stays held until the sound ends; a missing sound stays silent
  // instead of playing the system default.
  PlaySoundA(MAKEINTRESOURCEA(id), resources, SND_RESOURCE | SND_SYNC | SND_NODEFAULT);
}

}  // namespace

std::string FillCount(const std::string& format, int value) {
  std::string text = format;
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

SelfTimer::SelfTimer(CountdownWindow& window, HMODULE resources)
    : window_(window), resources_(resources) {
  char text[kLoadedTextChars] = {};
  LoadStringA(resources, kRemainFormat, text, sizeof text);
  remain_format_ = text;
  // A hidden window of this thread takes what the timer thread hands over.
  relay_ =
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (relay_ != nullptr) {
    // Stored before the procedure is swapped, so RelayProc finds the object from its first message
    // on.
    SetWindowLongPtrA(relay_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    relay_base_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(relay_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelfTimer::RelayProc)));
  }
  std::lock_guard lock(LiveLock());
  Live().insert(this);
}

SelfTimer::~SelfTimer() {
  {
    // Waits for a running callback to end; a later one no longer finds this object. The relay goes
    // afterwards, on the thread that created it, as DestroyWindow demands.
    std::lock_guard lock(LiveLock());
    Live().erase(this);
    if (timer_id_ != 0) timeKillEvent(timer_id_);
  }
  if (relay_ != nullptr) DestroyWindow(relay_);
}

bool SelfTimer::Press() {
  if (running_) {
    Cancel();
    return true;
  }
  return Start();
}

bool SelfTimer::Start() {
  if (relay_ == nullptr) return false;
  window_.EnterCountdownLook();
  {
    // Held until timer_id_ is stored, since Tick drops a call whose id differs from it.
    std::lock_guard lock(LiveLock());
    ticks_ = 0;
    // Copies for the timer thread: a setting changed during a countdown counts from the next one.
    tick_wait_ = wait_;
    tick_sound_ = sound_assist_;
    ++countdown_;
    running_ = true;
    timer_id_ = timeSetEvent(kPeriod, kResolution, &SelfTimer::OnTimer,
                             reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    if (timer_id_ != 0) return true;
    running_ = false;
  }
  window_.LeaveCountdownLook();
  return false;
}

void SelfTimer::Cancel() {
  // Clearing running_ first also voids a finish message already queued, so no picture follows a
  // cancel.
  if (!running_.exchange(false)) return;
  StopTimer();
  window_.LeaveCountdownLook();
}

void SelfTimer::StopTimer() {
  std::lock_guard lock(LiveLock());
  if (timer_id_ != 0) timeKillEvent(timer_id_);
  timer_id_ = 0;
}

void SelfTimer::OnTimer(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  std::lock_guard lock(LiveLock());
  // The pointer is only compared here and is not followed until it is found among the live timers.
  if (Live().count(reinterpret_cast<const void*>(user)) == 0) return;
  reinterpret_cast<SelfTimer*>(user)->Tick(timerId);
}

// On the timer thread, under the live lock.
void SelfTimer::Tick(UINT timerId) {
  if (timerId != timer_id_ || !running_) return;
  const uint8_t tick = ++ticks_;
  const uint32_t countdown = countdown_;
  // With a wait of 3, ticks 1, 2 and 3 post 3, 2 and 1 seconds remaining, and tick 4 ends the
  // countdown.
  if (tick <= tick_wait_) {
    if (tick_sound_) PlayResourceSound(kTickSound, resources_);
    PostMessageA(relay_, kRemainMessage, countdown, tick_wait_ - tick + 1);
    return;
  }
  timeKillEvent(timerId);
  timer_id_ = 0;
  // The finish message is posted only after this sound has played out, so the picture follows the
  // shutter sound.
  if (tick_sound_) PlayResourceSound(kShutterSound, resources_);
  PostMessageA(relay_, kFinishMessage, countdown, 0);
}

void SelfTimer::ShowRemaining(uint32_t countdown, int remaining) {
  // A tick that arrives after a cancel leaves the status text alone.
  if (countdown != countdown_ || !running_) return;
  window_.ShowCountdownText(FillCount(remain_format_, remaining).c_str());
}

void SelfTimer::Finish(uint32_t countdown) {
  if (countdown != countdown_ || !running_.exchange(false)) return;
  window_.TakePicture();
  window_.LeaveCountdownLook();
}

LRESULT SelfTimer::RelayProc(HWND relay, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<SelfTimer*>(GetWindowLongPtrA(relay, GWLP_USERDATA));
  if (self != nullptr && message == kRemainMessage) {
    self->ShowRemaining(static_cast<uint32_t>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (self != nullptr && message == kFinishMessage) {
    self->Finish(static_cast<uint32_t>(wParam));
    return 0;
  }
  if (self == nullptr) return DefWindowProcA(relay, message, wParam, lParam);
  return CallWindowProcA(self->relay_base_, relay, message, wParam, lParam);
}

}  // namespace lumo::twain
