// One capture window: its connected driver, the frame buffer, the live preview and the state
// its messages report. Every call comes on the window's own thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vfw/frame_format.h"
#include "platform/vfw/loaded_driver.h"
#include "platform/vfw/vfw.h"

namespace lumo::vfw {

constexpr const char* kCaptureWindowClass = "LumoCaptureWindow";

// Registers the capture window class once per process; false when it cannot be registered.
bool RegisterCaptureWindowClass();

class CaptureWindow {
 public:
  explicit CaptureWindow(HWND window) : window_(window) {}
  CaptureWindow(const CaptureWindow&) = delete;
  CaptureWindow& operator=(const CaptureWindow&) = delete;

  // The result of a WM_CAP_ message, the preview timer, painting and the window's end; false in
  // `handled` for everything else.
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  // Driver calls, dialogs and the frame callback may run a message loop or call back into the
  // window; while one is in progress the driver and the frame buffer stay as they are.
  class Busy;

  bool connected() const { return driver_.loaded(); }
  BOOL Connect(WPARAM index);
  BOOL Disconnect();
  void EndOfWindow();
  bool AdoptFormat(const BITMAPINFOHEADER& header);
  void RefreshFormat();
  bool DeliverFrame();
  BOOL Grab(bool stopPreview);
  BOOL StartPreview();
  void StopPreview();
  BOOL SetPreviewRate(WPARAM milliseconds);
  using DriverDialog = int32_t (*LumoCaptureDriverTable::*)(HWND);
  BOOL RunDialog(DriverDialog dialog, bool pausePreview);
  BOOL GetCaps(WPARAM size, CAPDRIVERCAPS* caps);
  BOOL GetStatus(WPARAM size, CAPSTATUS* status) const;
  LRESULT GetVideoFormat(WPARAM size, BITMAPINFO* info) const;
  BOOL SetVideoFormat(WPARAM size, const BITMAPINFO* info);
  BOOL SaveDib(const char* path) const;
  void Paint();

  HWND window_;
  LoadedDriver driver_;
  unsigned driverIndex_ = 0;
  DWORD connectedAt_ = 0;
  FrameFormat format_;
  std::vector<uint8_t> frame_;
  bool frameValid_ = false;
  bool preview_ = false;
  bool scale_ = false;
  UINT previewRate_ = 66;  // 15 frames a second until told otherwise
  DWORD frames_ = 0;
  DWORD framesDropped_ = 0;
  CAPVIDEOCALLBACK frameCallback_ = nullptr;
  VIDEOHDR frameHeader_{};
  LONG_PTR userData_ = 0;
  int busy_ = 0;
  bool disconnectPending_ = false;
};

}  // namespace lumo::vfw
