// The data source's main window (dialog template 104): live video from a capture window, the
// shutter, the preview box with its selection, and the Transfer that hands the cropped picture
// to the TWAIN side.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/vfw/capture_records.h"
#include "twain/capture_device_choice.h"
#include "twain/exposure_settling.h"
#include "twain/global_block.h"
#include "twain/self_timer.h"
#include "twain/sound_reaction.h"
#include "twain/source_window.h"
#include "twain/window_layout.h"

namespace lumo::twain {

constexpr WORD kMainWindowTemplate = 104;

// Control ids of template 104; the shutter, the status text and the two sound-reaction buttons
// are named in sound_reaction.h.
constexpr int kLiveWindowId = 1;
constexpr int kSelfTimerButton = 1001;
constexpr int kVideoFormatButton = 1002;
constexpr int kVideoSourceButton = 1003;
constexpr int kPictureText = 1004;
constexpr int kQuitButton = 1005;
constexpr int kSelfTimerSettingsButton = 1008;
constexpr int kTransferButton = 1009;
constexpr int kCaptureDeviceButton = 1011;
constexpr int kDriverText = 1014;
constexpr int kProgressBar = 1018;
constexpr int kLiveButton = 1020;

class MainWindow : public SourceWindow, private CountdownWindow, private PreviewControl {
 public:
  MainWindow() = default;
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Create(SourceWindowEvents& events) override;
  void Destroy() override;
  HWND handle() const override { return window_; }
  void RestoreIdleLook() override;
  bool AcquireWithoutUser() override;
  void StopAcquiring() override;
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;

 private:
  // The window's own texts are loaded once and short.
  static constexpr int kShortTextChars = 30;

  // Grabs a frame and shows it in the preview box; false (the old picture stays) when the grab
  // or reading it back fails.
  bool CapturePicture();
  // Crops the picture to the selection and hands it to the TWAIN side; false (back in the idle
  // look) when there is nothing to hand out.
  bool TransferSelection();
  // Takes the picture once the exposure has settled, the wait is over or the camera fails.
  void CheckAcquisition();
  static LRESULT MeasureLiveFrame(HWND capture, VIDEOHDR* frame);

  // The self-timer's countdown.
  void EnterCountdownLook() override;
  void ShowCountdownText(const char* text) override;
  void TakePicture() override;
  void LeaveCountdownLook() override;
  // The sound reaction's pace of the live video.
  void SetPreviewRate(UINT milliseconds) override;

  static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT RelayToTooltip(int code, WPARAM wParam, LPARAM lParam);
  static void SelectionChanged(int32_t* selection);

  void Start();
  bool ConnectCaptureWindow();
  void CreateTooltips();
  void CreateFonts();
  void FitLiveWindow();
  void Layout();
  void PlaceControls();
  void ShowSelectionText();
  void OnCommand(int id);
  void OnTakePictureButton();
  void OnTransfer();
  void OnQuit();
  void OnLiveButton();
  void OnCaptureDevice();
  void OnSelfTimerButton();
  void OnSelfTimerSettings();
  void OnSoundSettings();
  void OnAboutBox();
  void ReadSettings();
  void StoreSettings();
  void SetButtonIcon(int id, WORD icon);
  void ForgetCaptureWindow();
  // Every button, or none; Transfer needs a picture and the sound settings need the sound
  // reaction off.
  void EnableButtons(bool enable);
  void End();

  LRESULT SendCapture(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // All zero without a connected driver.
  CAPSTATUS LiveStatus() const;
  SIZE CaptureSize() const;
  // At most `chars` characters of string `id`.
  std::string LoadText(UINT id, int chars = kShortTextChars) const;
  void SetStatus(const std::string& text);

  HWND window_ = nullptr;
  SourceWindowEvents* events_ = nullptr;
  HWND capture_ = nullptr;
  HWND box_ = nullptr;
  HWND tooltip_ = nullptr;
  HHOOK hook_ = nullptr;
  HFONT normalFont_ = nullptr;
  HFONT boldFont_ = nullptr;
  CaptureDriverChoice driver_;
  bool driverConnected_ = false;  // the chosen driver has been connected in this window
  std::unique_ptr<SelfTimer> selfTimer_;
  std::unique_ptr<SoundReaction> soundReaction_;
  bool live_ = true;
  bool pictureExists_ = false;
  bool notTransferred_ = false;
  bool halfSize_ = false;
  OwnedBlock picture_;
  // While a picture is taken without the user: the live frames so far, since when, the last new
  // one, and the frames the driver had failed to deliver before.
  std::optional<ExposureSettling> settling_;
  DWORD acquiringSince_ = 0;
  DWORD lastNewFrameAt_ = 0;
  DWORD droppedBefore_ = 0;
  std::string pictureFile_;
  std::string captureEnableText_;
  std::string transferingText_;
  std::string selectionFormat_;
  std::string notYetCaptureText_;
};

}  // namespace lumo::twain
