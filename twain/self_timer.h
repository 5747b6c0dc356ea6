// The self-timer: a countdown of 3 to 12 seconds on the multimedia timer, with a tick sound each
// second and a shutter sound at the end when sound assist is on, then a picture.
//
// The timer's callback runs on the timer thread and plays the sounds there; everything it changes
// in the window is handed to the thread that made the SelfTimer, so CountdownWindow is only ever
// called on the window's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/base/modules.h"
#include "platform/ui/ui_types.h"
#include "twain/source_settings.h"

namespace lumo::twain {

inline constexpr WORD kTickSound = 109;
inline constexpr WORD kShutterSound = 112;
inline constexpr WORD kCountdownIcon = 113;
inline constexpr UINT kRemainFormat = 23;  // "Remain %d sec...  "

// What the countdown changes in the main window.
class CountdownWindow {
 public:
  virtual ~CountdownWindow() = default;
  // Every button but 1000 disabled, button 1000 showing icon 113; with sound reaction on the
  // meter hidden and the status text shown (SoundReaction::CountdownStarting).
  virtual void EnterCountdownLook() = 0;
  // The status text during the countdown, repainted.
  virtual void ShowCountdownText(const char* text) = 0;
  // Takes the picture (showing its own error box on failure).
  virtual void TakePicture() = 0;
  // Back to the idle look (SoundReaction::CountdownEnded with sound reaction on).
  virtual void LeaveCountdownLook() = 0;
};

// `format` with its first "%d" replaced by `value`; other characters stay as they are, so a
// text from a language library can never ask for more arguments than it is given.
std::string FillCount(const std::string& format, int value);

class SelfTimer {
 public:
  // Sounds and texts come from `resources`. Must be made on the window's thread.
  SelfTimer(CountdownWindow& window, HMODULE resources);
  ~SelfTimer();
  SelfTimer(const SelfTimer&) = delete;
  SelfTimer& operator=(const SelfTimer&) = delete;

  bool on() const { return on_; }
  void set_on(bool on) { on_ = on; }
  uint8_t wait() const { return wait_; }
  void set_wait(uint32_t seconds) { wait_ = ValidTimerWait(seconds); }
  bool sound_assist() const { return sound_assist_; }
  void set_sound_assist(bool on) { sound_assist_ = on; }
  bool running() const { return running_; }

  // Button 1000 with the self-timer on: starts a countdown, or cancels the running one. False
  // when the timer could not be started (the window is left as it was).
  bool Press();
  void Cancel();

 private:
  static void OnTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  static LRESULT RelayProc(HWND relay, UINT message, WPARAM wParam, LPARAM lParam);
  bool Start();
  void Tick(UINT timerId);
  void StopTimer();
  void ShowRemaining(uint32_t countdown, int remaining);
  void Finish(uint32_t countdown);

  CountdownWindow& window_;
  HMODULE resources_;
  std::string remain_format_;
  HWND relay_ = nullptr;
  WNDPROC relay_base_ = nullptr;  // the hidden static's own procedure
  bool on_ = false;
  uint8_t wait_ = kDefaultTimerWait;
  bool sound_assist_ = true;

  // Shared with the timer thread.
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> countdown_{0};  // which countdown the timer belongs to
  std::atomic<UINT> timer_id_{0};
  std::atomic<uint8_t> ticks_{0};
  std::atomic<uint8_t> tick_wait_{kDefaultTimerWait};
  std::atomic<bool> tick_sound_{true};
};

}  // namespace lumo::twain
