// The sound reaction: with it on, the level meter listens to the microphone, and a level that
// rose into the loud zone and then fell back into the quiet zone presses the Take-picture button.
// It also lets the meter slow the live preview down while level blocks fall behind.
#pragma once

#include <cstdint>

#include "platform/ui/message.h"
#include "platform/ui/ui_types.h"

namespace lumo::twain {

// The level meter's notifications to the main window and to the settings dialog; wParam: code.
inline constexpr UINT kLevelMeterNotification = WM_USER + 100;
inline constexpr UINT kDefaultPreviewRate = 100;

// Main-window controls the reaction works on.
inline constexpr int kTakePictureButton = 1000;
inline constexpr int kStatusText = 1015;
inline constexpr int kSoundReactionButton = 1022;
inline constexpr int kSoundSettingsButton = 1023;

// What only the main window can do.
class PreviewControl {
 public:
  virtual ~PreviewControl() = default;
  // WM_CAP_SET_PREVIEWRATE to the capture window.
  virtual void SetPreviewRate(UINT milliseconds) = 0;
};

class SoundReaction {
 public:
  // `mainWindow` holds the controls above; the meter goes at the place of the status text.
  SoundReaction(HWND mainWindow, PreviewControl& preview);
  // Destroys the meter if one exists.
  ~SoundReaction();
  SoundReaction(const SoundReaction&) = delete;
  SoundReaction& operator=(const SoundReaction&) = delete;

  bool on() const { return on_; }
  bool armed() const { return armed_; }
  UINT preview_rate() const { return preview_rate_; }
  HWND meter() const { return meter_; }

  // Button 1022.
  void Toggle();
  // kLevelMeterNotification to the main window.
  void OnNotification(WPARAM code);

  // The main window's steps that pause and resume listening; each does nothing while the
  // reaction is off.
  void CountdownStarting();  // monitoring and rate checks stopped, meter hidden
  void CountdownEnded();     // meter shown, monitoring and rate checks resumed
  void PictureTaken();       // monitoring and rate checks resumed
  void TransferStarting();   // meter hidden, monitoring stopped
  void TransferFinished();   // meter shown, monitoring resumed

 private:
  void SwitchOn();
  void SwitchOff();
  void ShowMeter(bool meter);
  void Listen();
  void StopListening();

  HWND main_;
  PreviewControl& preview_;
  bool on_ = false;
  bool armed_ = false;
  UINT preview_rate_ = kDefaultPreviewRate;
  HWND meter_ = nullptr;
};

}  // namespace lumo::twain
