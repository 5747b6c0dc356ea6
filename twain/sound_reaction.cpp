/*
 * Turns level meter notifications into a press of the Take-picture button and into changes of the
 * preview rate. Toggle creates or destroys the meter, which shares its place with the status text,
 * so one is hidden while the other shows. The main window brackets countdowns and transfers with
 * the Starting and Ended or Finished calls, and PictureTaken resumes the listening that a trigger
 * stopped.
 */
#include "twain/sound_reaction.h"

#include "levelmeter/audiogauge.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace lumo::twain {

namespace {

constexpr UINT kPreviewRateStep = 100;
constexpr int kMeterFromRight = 335;
constexpr int kMeterFromBottom = 20;
constexpr int kMeterWidth = 150;
constexpr int kMeterHeight = 15;

void Show(HWND window, bool show) {
  if (window != nullptr) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

SoundReaction::SoundReaction(HWND mainWindow, PreviewControl& preview)
    : main_(mainWindow), preview_(preview) {}

SoundReaction::~SoundReaction() {
  if (meter_ != nullptr) lmDestroyLevelMeter();
}

void SoundReaction::Toggle() {
  if (on_) {
    SwitchOff();
  } else {
    SwitchOn();
  }
  SendDlgItemMessageA(main_, kSoundReactionButton, BM_SETSTATE, on_ ? TRUE : FALSE, 0);
  SetFocus(GetDlgItem(main_, kTakePictureButton));
}

void SoundReaction::SwitchOn() {
  on_ = true;
  armed_ = false;
  RECT client{};
  GetClientRect(main_, &client);
  ShowWindow(GetDlgItem(main_, kStatusText), SW_HIDE);
  // In a client area of 640 x 480 the meter's corner lies at 305, 460.
  meter_ = lmCreateLevelMeter(main_, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE,
                              client.right - kMeterFromRight, client.bottom - kMeterFromBottom,
                              kMeterWidth, kMeterHeight, 0);
  lmSetCallBackMessage(main_, kLevelMeterNotification);
  Listen();
  EnableWindow(GetDlgItem(main_, kSoundSettingsButton), FALSE);
}

void SoundReaction::SwitchOff() {
  on_ = false;
  armed_ = false;
  if (meter_ != nullptr) lmDestroyLevelMeter();
  meter_ = nullptr;
  ShowWindow(GetDlgItem(main_, kStatusText), SW_SHOW);
  // The rate may have drifted while the meter was on, so the preview returns to its default.
  preview_rate_ = kDefaultPreviewRate;
  preview_.SetPreviewRate(preview_rate_);
  EnableWindow(GetDlgItem(main_, kSoundSettingsButton), TRUE);
}

void SoundReaction::OnNotification(WPARAM code) {
  if (!on_) return;
  switch (code) {
    case kLevelEnteredLoud:
      armed_ = true;
      break;
    case kLevelEnteredQuiet:
      // Quiet counts only after loud, so a silent room never triggers a picture.
      if (!armed_) break;
      // Deaf until the picture is taken: its own shutter noise must not fire again.
      StopListening();
      SetActiveWindow(main_);
      // Posted, not sent, so this handler returns before the click is handled.
      PostMessageA(GetDlgItem(main_, kTakePictureButton), BM_CLICK, 0, 0);
      armed_ = false;
      break;
    case kLevelBlocksTooFew:
      // The rate is an interval in milliseconds, so a larger one means fewer preview frames: 100
      // becomes 200.
      preview_rate_ += kPreviewRateStep;
      preview_.SetPreviewRate(preview_rate_);
      break;
    case kLevelBlocksTooMany:
      // Steps back from 300 to 200 to 100 and stays there; the test keeps the unsigned value from
      // reaching 0.
      preview_rate_ =
          preview_rate_ > kPreviewRateStep ? preview_rate_ - kPreviewRateStep : kDefaultPreviewRate;
      preview_.SetPreviewRate(preview_rate_);
      break;
    default:
      break;
  }
}

void SoundReaction::CountdownStarting() {
  if (!on_) return;
  StopListening();
  ShowMeter(false);
}

void SoundReaction::CountdownEnded() {
  if (!on_) return;
  ShowMeter(true);
  Listen();
}

void SoundReaction::PictureTaken() {
  if (on_) Listen();
}

void SoundReaction::TransferStarting() {
  if (!on_) return;
  ShowMeter(false);
  // Only monitoring pauses here; sampling set up by Listen is left in place, so TransferFinished
  // need not set it up again.
  lmMonitor(0);
}

void SoundReaction::TransferFinished() {
  if (!on_) return;
  ShowMeter(true);
  lmMonitor(1);
}

void SoundReaction::ShowMeter(bool meter) {
  Show(meter_, meter);
  Show(GetDlgItem(main_, kStatusText), !meter);
}

void SoundReaction::Listen() {
  lmMonitor(1);
  lmSetupSampling();
}

void SoundReaction::StopListening() {
  lmMonitor(0);
  lmShatDownSampling();
}

}  // namespace lumo::twain
