/*
 * Runs the data source's dialog: live video in a capture child window, the last picture in a
 * preview box, and the buttons, self timer and sound reaction around them. Create leads through
 * WM_INITDIALOG to Start, which connects the driver; WM_DESTROY leads to End, which takes it all
 * down. A picture goes from the driver into a temporary file, from there into picture_, and,
 * cropped to the selection, through events_ to the TWAIN side. The buttons then stay disabled
 * until RestoreIdleLook. An acquisition without the user takes the same path, driven by a timer.
 */
#include "twain/main_window.h"

#include <array>
#include <cstring>

#include "levelmeter/audiogauge.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/message_box.h"
#include "platform/base/resources.h"
#include "platform/base/threads.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/icons.h"
#include "platform/vfw/vfw.h"
#include "twain/about_box.h"
#include "twain/capture_device_dialog.h"
#include "twain/captured_picture.h"
#include "twain/picture_crop.h"
#include "twain/preview_box.h"
#include "twain/resource_module.h"
#include "twain/self_timer_dialog.h"
#include "twain/sound_reaction_dialog.h"
#include "twain/source_settings.h"

namespace lumo::twain {

namespace {

constexpr char kTitle[] = "Orvik Vistrel";
constexpr char kLiveWindowName[] = "Lumo TWAIN_32 Live Window";
constexpr char kPictureFileName[] = "~captemp.tmp";
constexpr int kTooltipChars = 255;
constexpr int kIdleTextChars = 50;
constexpr int kCertificationChars = 40;
constexpr char kArialFace[] = "Arial";
constexpr char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

// Strings of the resource module.
constexpr UINT kQuitCaption = 6;
constexpr UINT kDeviceNotFound = 16;
constexpr UINT kCannotUseDevice = 17;
constexpr UINT kErrorCaption = 20;
constexpr UINT kCapturingFaulted = 21;
constexpr UINT kCaptureEnable = 22;
constexpr UINT kTransfering = 24;
constexpr UINT kNotYetCapture = 27;
constexpr UINT kNotTransferredQuit = 32;
constexpr UINT kSelectionFormat = 34;
constexpr UINT kPreviewIdleText = 37;

// While a picture is taken without the user: how often the live frames are looked at.
constexpr UINT_PTR kAcquisitionTimer = 1;

// Icons of the resource module.
constexpr WORD kTakePictureIcon = 101;
constexpr WORD kLiveOnIcon = 120;
constexpr WORD kLiveOffIcon = 121;

struct ButtonLook {
  int id;
  WORD icon;
  UINT tooltip;
};
// Each row holds a control id, an icon id and the string id of a tooltip. Tooltips, icons and
// enabling all loop over this table, so a button without a row gets none of them.
constexpr std::array<ButtonLook, 11> kButtons{{
    {kTakePictureButton, kTakePictureIcon, 12},
    {kTransferButton, 104, 8},
    {kQuitButton, 103, 9},
    {kVideoFormatButton, 107, 13},
    {kVideoSourceButton, 114, 14},
    {kCaptureDeviceButton, 116, 15},
    {kLiveButton, kLiveOnIcon, 31},
    {kSelfTimerButton, 102, 10},
    {kSelfTimerSettingsButton, 105, 11},
    {kSoundReactionButton, 128, 35},
    {kSoundSettingsButton, 134, 36},
}};

// The controls PlaceControls moves to fit the client area; one for which ControlPlace finds no
// place stays where it is.
constexpr std::array<int, 15> kPlacedControls{
    kPictureText,       kProgressBar,         kStatusText,
    kDriverText,        kTakePictureButton,   kTransferButton,
    kQuitButton,        kSelfTimerButton,     kSelfTimerSettingsButton,
    kVideoFormatButton, kVideoSourceButton,   kCaptureDeviceButton,
    kLiveButton,        kSoundReactionButton, kSoundSettingsButton};

// One main window at a time: the preview box's callback and the message hook find it here.
MainWindow* g_current = nullptr;
// The hook procedure receives no object pointer, so it reads the window, the tooltip and the hook
// handle from these.
HWND g_tooltipOwner = nullptr;
HWND g_tooltip = nullptr;
HHOOK g_hook = nullptr;

std::string PictureFilePath() {
  char folder[256] = {};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // When the buffer is too small GetTempPathA returns the length it needs, so 256 or more counts
  // as no folder. The bare file name is then relative to the current directory.
  std::string path = length < sizeof folder ? std::string(folder, length) : std::string();
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
  return path + kPictureFileName;
}

bool IsRelayedMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
}

// The high bit of the 16-bit result marks a key held down, which makes the value negative.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

MainWindow::~MainWindow() { Destroy(); }

HWND MainWindow::Create(SourceWindowEvents& events) {
  // An earlier dialog ends first, so its settings are stored and its driver is disconnected before
  // the new one starts.
  Destroy();
  // Set before the dialog is created, because Start runs inside CreateDialogParamA and may already
  // call CloseRequested.
  events_ = &events;
  window_ = CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(kMainWindowTemplate), nullptr,
                               DialogProc, reinterpret_cast<LPARAM>(this));
  return window_;
}

void MainWindow::Destroy() {
  // DestroyWindow sends WM_DESTROY, so End has done its work by the time it returns. IsWindow
  // skips a window that is already gone.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

// Called by the window manager, from the application's message loop: nothing may leave it.
INT_PTR MainWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return Handle(window, message, wParam, lParam);
  } catch (...) {
    return FALSE;
  }
}

INT_PTR MainWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, and some messages arrive before that, so the
  // cases below test it before use.
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<MainWindow*>(lParam);
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      self->window_ = window;
      self->Start();
      return TRUE;  // the focus goes to the shutter button, the template's first control
    case WM_COMMAND:
      if (self == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      self->OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam for itself, so they are masked off before the
      // comparison.
      if (self == nullptr || (wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      // TRUE keeps the default close from running; ending the window is left to whoever receives
      // CloseRequested.
      self->ForgetCaptureWindow();
      self->events_->CloseRequested();
      return TRUE;
    case WM_DESTROY:
      if (self != nullptr) self->End();
      return FALSE;
    case WM_TIMER:
      if (self == nullptr || wParam != kAcquisitionTimer) return FALSE;
      self->CheckAcquisition();
      return TRUE;
    case kLevelMeterNotification:
      if (self != nullptr && self->soundReaction_) self->soundReaction_->OnNotification(wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

void MainWindow::Start() {
  g_current = this;
  SetWindowTextA(window_, kTitle);
  // Both helpers must exist before ReadSettings, which writes the stored choices into the timer,
  // and before PlaceControls, which asks whether the timer is running.
  selfTimer_ = std::make_unique<SelfTimer>(static_cast<CountdownWindow&>(*this), ResourceModule());
  soundReaction_ = std::make_unique<SoundReaction>(window_, static_cast<PreviewControl&>(*this));
  ReadSettings();
  live_ = true;
  driverConnected_ = false;
  pictureExists_ = false;
  notTransferred_ = false;
  halfSize_ = false;
  picture_.Reset();
  pictureFile_ = PictureFilePath();
  captureEnableText_ = LoadText(kCaptureEnable);
  transferingText_ = LoadText(kTransfering);
  selectionFormat_ = LoadText(kSelectionFormat);
  notYetCaptureText_ = LoadText(kNotYetCapture);

  CreateTooltips();
  CreateFonts();

  box_ =
      CreatePreViewBox(0, window_, kPreviewX, kPreviewY, kPreviewRoomWidth, kPreviewRoomHeight, 0);
  // From here on the box can call SelectionChanged, which finds this object through g_current, set
  // at the top.
  pvbSetNotifyCallBack(SelectionChanged);
  char idle[kIdleTextChars + 1] = {};
  LoadStringA(ResourceModule(), kPreviewIdleText, idle, sizeof idle);
  pvbSetPreviewIdleMessage(idle);

  driver_ = ChooseCaptureDriverAtStart(ResourceModule());
  // A negative index stands for no driver. Start stops here with driverConnected_ still false, so
  // StoreSettings will not overwrite the device stored earlier.
  if (driver_.chosen < 0) {
    ShowResourceBox(window_, kDeviceNotFound, kErrorCaption, MB_OK | MB_ICONHAND);
    events_->CloseRequested();
    return;
  }
  SetDlgItemTextA(window_, kDriverText, driver_.description.c_str());
  if (!ConnectCaptureWindow()) {
    ShowResourceBox(window_, kCannotUseDevice, kErrorCaption, MB_OK | MB_ICONHAND);
    events_->CloseRequested();
    return;
  }
  driverConnected_ = true;
  SendCapture(WM_CAP_SET_PREVIEW, TRUE);
  SendCapture(WM_CAP_SET_PREVIEWRATE, kDefaultPreviewRate);
  SendCapture(WM_CAP_SET_SCALE, TRUE);
  // FitLiveWindow and Layout ask the driver for its image size, so they need the connection made
  // above. Layout sizes the window, and PlaceControls then reads the new client area.
  FitLiveWindow();
  Layout();
  PlaceControls();

  // There is nothing to transfer yet; CapturePicture enables the button once a picture has been
  // read.
  EnableWindow(GetDlgItem(window_, kTransferButton), FALSE);
  SetDlgItemTextA(window_, kPictureText, notYetCaptureText_.c_str());
  SetStatus(captureEnableText_);
  SendDlgItemMessageA(window_, kSelfTimerButton, BM_SETSTATE, selfTimer_->on() ? TRUE : FALSE, 0);
  // The window is still hidden here; it comes to the foreground when the TWAIN side shows it.
}

// Window, driver, capabilities and status, in that order; any failure leaves no capture window.
bool MainWindow::ConnectCaptureWindow() {
  capture_ = capCreateCaptureWindowA(kLiveWindowName, WS_CHILD | WS_VISIBLE, kLiveBoxX, kLiveBoxY,
                                     kLiveBoxWidth, kLiveBoxHeight, window_, kLiveWindowId);
  if (capture_ == nullptr) return false;
  CAPDRIVERCAPS caps{};
  CAPSTATUS status{};
  if (SendCapture(WM_CAP_DRIVER_CONNECT, static_cast<WPARAM>(driver_.chosen)) &&
      SendCapture(WM_CAP_DRIVER_GET_CAPS, sizeof caps, reinterpret_cast<LPARAM>(&caps))) {
    if (SendCapture(WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status)))
      return true;
    // The driver was connected above and would otherwise stay claimed after this failure.
    SendCapture(WM_CAP_DRIVER_DISCONNECT);
  }
  // With capture_ null, every later SendCapture returns 0 without sending anything.
  capture_ = nullptr;
  return false;
}

void MainWindow::CreateTooltips() {
  InitCommonControls();
  tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, window_,
                             nullptr, nullptr, nullptr);
  for (const ButtonLook& button : kButtons) {
    const HWND control = GetDlgItem(window_, button.id);
    std::string text = LoadText(button.tooltip, kTooltipChars);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // With this flag uId is a window handle, so the tip covers the whole button and needs no
    // rectangle.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  g_tooltipOwner = window_;
  g_tooltip = tooltip_;
  // Mouse messages go to the buttons, not to the tooltip, and the message loop belongs to the
  // application. A hook on this thread's queue is how the tooltip gets to see them.
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, RelayToTooltip, nullptr, GetCurrentThreadId());
  g_hook = hook_;
}

LRESULT MainWindow::RelayToTooltip(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && msg != nullptr && g_tooltip != nullptr &&
      IsRelayedMouseMessage(msg->message) && IsChild(g_tooltipOwner, msg->hwnd)) {
    // The tooltip is given a copy, so the message itself goes on unchanged.
    MSG copy = *msg;
    SendMessageA(g_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
  }
  // Passed on whether or not it was relayed, so that other hooks in the chain still see it.
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

void MainWindow::CreateFonts() {
  const bool japanese = JapaneseFontMode();
  // A positive height asks for the height of the character cell, not of the characters alone.
  const int height = japanese ? 12 : 14;
  const DWORD charSet = japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  const char* face = japanese ? kJapaneseFace : kArialFace;
  normalFont_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, 0,
                            VARIABLE_PITCH | FF_SWISS, face);
  boldFont_ = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, charSet, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, face);
  SendDlgItemMessageA(window_, kDriverText, WM_SETFONT, reinterpret_cast<WPARAM>(normalFont_), 0);
  SendDlgItemMessageA(window_, kPictureText, WM_SETFONT, reinterpret_cast<WPARAM>(normalFont_), 0);
  SendDlgItemMessageA(window_, kStatusText, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), 0);
}

void MainWindow::FitLiveWindow() {
  const SIZE size = CaptureSize();
  // The size is 0 by 0 when the driver gives no status; the live window then keeps its place.
  if (capture_ == nullptr || size.cx <= 0 || size.cy <= 0) return;
  // The qualified name is needed because the member function of the same name hides the free one.
  const WindowRect place = lumo::twain::FitLiveWindow(size.cx, size.cy);
  MoveWindow(capture_, place.x, place.y, place.width, place.height, TRUE);
}

void MainWindow::Layout() {
  const SIZE size = CaptureSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  const PreviewLayout layout = LayoutForPicture(
      size.cx, size.cy, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
      static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE)));
  // SelectionInPicture receives this flag whenever a selection in the box is turned into picture
  // coordinates, so it has to match the preview size set below.
  halfSize_ = layout.halfSize;
  int16_t width = 0, height = 0;
  GetPreviewSize(&width, &height);
  // The selection is reset only when the preview size changes, so Layout keeps the user's crop
  // from one shot to the next at the same size.
  if (width != layout.previewWidth || height != layout.previewHeight) {
    SetPreviewSize(layout.previewWidth, layout.previewHeight);
    pvbResetSelectRect();
  }
  SetWindowPos(box_, nullptr, layout.boxOrigin.x, layout.boxOrigin.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window_, nullptr, 0, 0, layout.outer.cx, layout.outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::PlaceControls() {
  RECT client{};
  GetClientRect(window_, &client);
  for (int id : kPlacedControls) {
    WindowRect place{};
    if (ControlPlace(id, client.right, client.bottom, &place))
      MoveWindow(GetDlgItem(window_, id), place.x, place.y, place.width, place.height, TRUE);
  }
  for (const ButtonLook& button : kButtons) {
    WORD icon = button.icon;
    // The table holds the resting icons. The live button and the shutter button depend on state,
    // so a call in the middle of a countdown must not put the ordinary shutter icon back.
    if (button.id == kLiveButton) icon = live_ ? kLiveOnIcon : kLiveOffIcon;
    if (button.id == kTakePictureButton && selfTimer_->running()) icon = kCountdownIcon;
    SetButtonIcon(button.id, icon);
  }
}

void MainWindow::SetButtonIcon(int id, WORD icon) {
  SendDlgItemMessageA(
      window_, id, BM_SETIMAGE, IMAGE_ICON,
      reinterpret_cast<LPARAM>(LoadIconA(ResourceModule(), MAKEINTRESOURCEA(icon))));
}

void MainWindow::ShowSelectionText() {
  int32_t selection[4] = {};
  pvbGetSelectRect(selection);
  SetDlgItemTextA(
      window_, kPictureText,
      SelectionText(selectionFormat_.c_str(), SelectionInPicture(selection, halfSize_)).c_str());
}

void MainWindow::SelectionChanged(int32_t* selection) {
  // The callback carries no object, and g_current is null when no dialog is open.
  if (g_current == nullptr || g_current->window_ == nullptr || selection == nullptr) return;
  // The box reports the selection it would take while dragging; show that one.
  SetDlgItemTextA(g_current->window_, kPictureText,
                  SelectionText(g_current->selectionFormat_.c_str(),
                                SelectionInPicture(selection, g_current->halfSize_))
                      .c_str());
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case kTakePictureButton:
      OnTakePictureButton();
      break;
    case kTransferButton:
      OnTransfer();
      break;
    case kQuitButton:
      OnQuit();
      break;
    case kLiveButton:
      OnLiveButton();
      break;
    case kVideoFormatButton:
      SendCapture(WM_CAP_DLG_VIDEOFORMAT);
      // The format dialog can change the image size, so the live window is fitted again. The
      // preview box and the outer window follow with the next picture, when CapturePicture calls
      // Layout.
      FitLiveWindow();
      break;
    case kVideoSourceButton:
      SendCapture(WM_CAP_DLG_VIDEOSOURCE);
      break;
    case kCaptureDeviceButton:
      OnCaptureDevice();
      break;
    case kSelfTimerButton:
      OnSelfTimerButton();
      break;
    case kSelfTimerSettingsButton:
      OnSelfTimerSettings();
      break;
    case kSoundReactionButton:
      soundReaction_->Toggle();
      break;
    case kSoundSettingsButton:
      OnSoundSettings();
      break;
    default:
      break;
  }
}

void MainWindow::OnTakePictureButton() {
  // Starts the countdown, or cancels the running one.
  if (selfTimer_->on() || selfTimer_->running()) {
    selfTimer_->Press();
    return;
  }
  TakePicture();
  // Reached after a failed capture too, since TakePicture reports the failure itself and returns
  // normally.
  soundReaction_->PictureTaken();
}

void MainWindow::TakePicture() {
  if (!CapturePicture()) ShowErrorBox(window_, kCapturingFaulted);
}

bool MainWindow::CapturePicture() {
  // Whatever lies at the name (a file left behind, a link planted in a shared folder) is not
  // what the grab writes into or what is read back.
  DeleteFileA(pictureFile_.c_str());
  const bool saved =
      SendCapture(WM_CAP_GRAB_FRAME) &&
      SendCapture(WM_CAP_FILE_SAVEDIB, 0, reinterpret_cast<LPARAM>(pictureFile_.c_str()));
  // The grab ends the live preview.
  if (live_) SendCapture(WM_CAP_SET_PREVIEW, TRUE);
  // Tested only after the preview is back on, so a failed shot does not leave the live video
  // frozen.
  if (!saved) return false;
  OwnedBlock picture = ReadCapturedPicture(pictureFile_);
  if (picture.get() == nullptr) return false;
  // The old picture is replaced only now that the new one has been read. A failure before this
  // point leaves the earlier picture, its flags and the transfer button as they were.
  picture_ = std::move(picture);
  // Layout comes first because it sets halfSize_ and may reset the selection, and
  // ShowSelectionText reads both.
  Layout();
  PlaceControls();
  ShowSelectionText();
  // The box gets the bare handle; picture_ still owns the block and frees it at the next capture
  // or in End.
  SendMessageA(box_, kPreviewShowPicture, 0, reinterpret_cast<LPARAM>(picture_.get()));
  // This flag stays set until the dialog is started anew, while notTransferred_ is cleared by each
  // successful transfer and makes OnQuit ask before closing.
  pictureExists_ = true;
  notTransferred_ = true;
  EnableWindow(GetDlgItem(window_, kTransferButton), TRUE);
  return true;
}

// The live video runs as it does in the window, and its frames show when the exposure has
// settled; the window's own timer looks at them, so a camera that delivers nothing ends it too.
bool MainWindow::AcquireWithoutUser() {
  if (window_ == nullptr || capture_ == nullptr) return false;
  BITMAPINFOHEADER format{};
  SendCapture(WM_CAP_GET_VIDEOFORMAT, sizeof format, reinterpret_cast<LPARAM>(&format));
  // A filled settling_ also marks an acquisition as running: MeasureLiveFrame, CheckAcquisition
  // and StopAcquiring do nothing without it.
  settling_.emplace(format);
  acquiringSince_ = lastNewFrameAt_ = GetTickCount();
  // The driver keeps its own count of dropped frames, so only a change from this starting value
  // counts as a failure.
  droppedBefore_ = LiveStatus().dwCurrentVideoFramesDropped;
  // The object pointer goes in before the callback, because MeasureLiveFrame fetches it from the
  // capture window.
  SendCapture(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<LPARAM>(this));
  SendCapture(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<LPARAM>(MeasureLiveFrame));
  // Turned on even if the user has switched the live video off, as the measuring needs frames;
  // StopAcquiring returns to what live_ says.
  SendCapture(WM_CAP_SET_PREVIEW, TRUE);
  // Without the timer nothing would ever end the acquisition, so the callback and the preview
  // state are taken back at once.
  if (SetTimer(window_, kAcquisitionTimer, kDefaultPreviewRate, nullptr) == 0) {
    StopAcquiring();
    return false;
  }
  return true;
}

void MainWindow::StopAcquiring() {
  // Callers need not know whether an acquisition runs: End calls this every time, and a second
  // call changes nothing.
  if (!settling_) return;
  // Emptied first, so that a frame still arriving during the calls below is ignored.
  settling_.reset();
  KillTimer(window_, kAcquisitionTimer);
  SendCapture(WM_CAP_SET_CALLBACK_FRAME);
  SendCapture(WM_CAP_SET_USER_DATA);
  SendCapture(WM_CAP_SET_PREVIEW, live_ ? TRUE : FALSE);
}

LRESULT MainWindow::MeasureLiveFrame(HWND capture, VIDEOHDR* frame) {
  auto* self = reinterpret_cast<MainWindow*>(SendMessageA(capture, WM_CAP_GET_USER_DATA, 0, 0));
  // The time moves on only when Add accepts the frame, so a camera that keeps sending frames Add
  // turns down counts as stalled.
  if (self != nullptr && self->settling_ && frame != nullptr &&
      self->settling_->Add(frame->lpData, frame->dwBytesUsed))
    self->lastNewFrameAt_ = GetTickCount();
  return TRUE;
}

void MainWindow::CheckAcquisition() {
  if (!settling_) return;
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // milliseconds. A stalled camera ends the acquisition without an attempt at a still.
  if (now - lastNewFrameAt_ >= ExposureSettling::kStallMilliseconds) {
    StopAcquiring();
    events_->CloseRequested();
    return;
  }
  // A live frame the driver could not deliver: the still tells whether the camera is gone.
  const bool failing = LiveStatus().dwCurrentVideoFramesDropped != droppedBefore_;
  // Waiting goes on only while no frame was dropped, the exposure is unsettled and both limits
  // hold. A scene that never settles is therefore still photographed once kMaxFrames or
  // kMaxMilliseconds is reached.
  if (!failing && !settling_->Settled() && settling_->frames() < ExposureSettling::kMaxFrames &&
      now - acquiringSince_ < ExposureSettling::kMaxMilliseconds)
    return;
  // Stopped before the still is taken, so that the timer does not come back here and the frame
  // callback does not measure the grab.
  StopAcquiring();
  // The still is taken as the shutter button takes it, and all of it is handed out. No box: no
  // one is there to answer it; the application learns of a failure by the request to close.
  if (!CapturePicture()) {
    events_->CloseRequested();
    return;
  }
  pvbResetSelectRect();
  if (!TransferSelection()) events_->CloseRequested();
}

void MainWindow::OnTransfer() {
  if (pictureExists_ && !TransferSelection()) ShowErrorBox(window_, kCapturingFaulted);
}

bool MainWindow::TransferSelection() {
  // On success the buttons stay disabled when this returns; TransferNative and TransferFile bring
  // them back through RestoreIdleLook.
  EnableButtons(false);
  SetStatus(transferingText_);
  ShowWindow(GetDlgItem(window_, kPictureText), SW_HIDE);
  soundReaction_->TransferStarting();
  ShowWindow(GetDlgItem(window_, kProgressBar), SW_SHOW);
  int32_t selection[4] = {};
  pvbGetSelectRect(selection);
  // The crop is a block of its own and picture_ stays in place, so the user can transfer again
  // with another selection.
  OwnedBlock cropped = CropPicture(picture_.get(), SelectionInPicture(selection, halfSize_));
  if (cropped.get() == nullptr) {
    // Nothing to hand out: back to where the user was, not stuck in the transfer look.
    RestoreIdleLook();
    return false;
  }
  // The image must be in place before TransferReady announces it.
  events_->transfer_image().Replace(std::move(cropped));
  events_->TransferReady();
  notTransferred_ = false;
  return true;
}

void MainWindow::OnQuit() {
  // Shift, Ctrl and Alt held together turn the quit button into the way to the about box.
  if (KeyDown(VK_SHIFT) && KeyDown(VK_CONTROL) && KeyDown(VK_MENU)) {
    OnAboutBox();
    return;
  }
  // The question appears only for a picture not yet transferred, and any answer but Yes keeps the
  // window open.
  if (notTransferred_ && ShowResourceBox(window_, kNotTransferredQuit, kQuitCaption,
                                         MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  ForgetCaptureWindow();
  events_->CloseRequested();
}

void MainWindow::OnAboutBox() {
  char certification[kCertificationChars + 1] = {};
  LoadStringA(ResourceModule(), kResourceCertification, certification, sizeof certification);
  AboutFacts facts;
  facts.externalResource = ExternalResource();
  facts.japaneseFont = JapaneseFontMode();
  facts.certification = certification;
  facts.tempFile = pictureFile_;
  facts.samplingRate = static_cast<uint32_t>(lmGetSamplingRate());
  facts.liveRate = soundReaction_->preview_rate();
  facts.checkCount = CertificationCheckCount();
  RunAboutBox(window_, ResourceModule(), facts);
}

void MainWindow::OnLiveButton() {
  // live_ records the user's wish. CapturePicture, StopAcquiring and OnSoundSettings bring the
  // preview back to it after they have disturbed it.
  live_ = !live_;
  SendCapture(WM_CAP_SET_PREVIEW, live_ ? TRUE : FALSE);
  SetButtonIcon(kLiveButton, live_ ? kLiveOnIcon : kLiveOffIcon);
}

void MainWindow::OnSelfTimerButton() {
  selfTimer_->set_on(!selfTimer_->on());
  // A push button springs back after a click, so its pressed look is set by hand to show that the
  // timer is armed.
  SendDlgItemMessageA(window_, kSelfTimerButton, BM_SETSTATE, selfTimer_->on() ? TRUE : FALSE, 0);
  // With the focus on the shutter button, the next key press can start the countdown.
  SetFocus(GetDlgItem(window_, kTakePictureButton));
}

void MainWindow::OnSelfTimerSettings() {
  // The dialog works on a copy, so leaving it without accepting changes nothing in the timer.
  SelfTimerChoice choice{selfTimer_->wait(), selfTimer_->sound_assist()};
  if (!RunSelfTimerDialog(window_, ResourceModule(), choice)) return;
  selfTimer_->set_wait(choice.wait);
  selfTimer_->set_sound_assist(choice.soundAssist);
}

// The dialog has the process's one level meter, so only while the sound reaction is off; the
// live video rests meanwhile.
void MainWindow::OnSoundSettings() {
  if (soundReaction_->on()) return;
  SendCapture(WM_CAP_SET_PREVIEW, FALSE);
  RunSoundReactionDialog(window_, ResourceModule());
  SendCapture(WM_CAP_SET_PREVIEW, live_ ? TRUE : FALSE);
}

void MainWindow::EnterCountdownLook() {
  soundReaction_->CountdownStarting();
  for (const ButtonLook& button : kButtons) {
    // The shutter button stays enabled because pressing it again cancels the countdown.
    if (button.id != kTakePictureButton) EnableWindow(GetDlgItem(window_, button.id), FALSE);
  }
  SetButtonIcon(kTakePictureButton, kCountdownIcon);
}

void MainWindow::ShowCountdownText(const char* text) {
  SetStatus(text);
  // Paints the text at once instead of waiting for the message loop to get to it.
  UpdateWindow(GetDlgItem(window_, kStatusText));
}

void MainWindow::LeaveCountdownLook() {
  // Not simply all of them on: without a picture the transfer button stays disabled.
  EnableButtons(true);
  SetStatus(captureEnableText_);
  SetButtonIcon(kTakePictureButton, kTakePictureIcon);
  soundReaction_->CountdownEnded();
}

void MainWindow::SetPreviewRate(UINT milliseconds) {
  SendCapture(WM_CAP_SET_PREVIEWRATE, milliseconds);
}

// The stored live state and device are not applied here: Start sets live_ to true, and
// ChooseCaptureDriverAtStart picks the driver.
void MainWindow::ReadSettings() {
  const SourceSettings settings = ReadSourceSettings();
  ApplyToLevelMeter(settings);
  selfTimer_->set_on(settings.selfTimer);
  selfTimer_->set_wait(settings.timerWait);
  selfTimer_->set_sound_assist(settings.soundAssist);
}

void MainWindow::StoreSettings() {
  SettingsAtEnd settings;
  settings.selfTimer = selfTimer_->on();
  settings.soundAssist = selfTimer_->sound_assist();
  settings.timerWait = selfTimer_->wait();
  settings.live = live_;
  // Without a driver that worked here the choice stored earlier stays.
  if (driverConnected_) settings.captureDevice = driver_.description;
  StoreSourceSettings(WithLevelMeterValues(settings));
}

void MainWindow::OnCaptureDevice() {
  if (RunCaptureDeviceDialog(window_, capture_, GetDlgItem(window_, kDriverText), driver_) != 0)
    return;
  // The driver in use may now deliver another image size, so the live window is fitted to it.
  FitLiveWindow();
}

void MainWindow::ForgetCaptureWindow() {
  SendCapture(WM_CAP_DRIVER_DISCONNECT);
  // Later SendCapture calls become empty, so End can run this again after a quit without reaching
  // the driver. The capture window is a child and goes with the dialog.
  capture_ = nullptr;
}

void MainWindow::EnableButtons(bool enable) {
  for (const ButtonLook& button : kButtons) {
    bool on = enable;
    // Two buttons have conditions of their own: transfer needs a picture, and the sound settings
    // need the sound reaction off, since OnSoundSettings would return at once otherwise.
    if (button.id == kTransferButton) on = on && pictureExists_;
    if (button.id == kSoundSettingsButton) on = on && !soundReaction_->on();
    EnableWindow(GetDlgItem(window_, button.id), on);
  }
}

void MainWindow::RestoreIdleLook() {
  // The transfers call this through SourceWindow, possibly after the dialog has ended; End leaves
  // window_ null.
  if (window_ == nullptr) return;
  const HWND progress = GetDlgItem(window_, kProgressBar);
  SendMessageA(progress, PBM_SETPOS, 0, 0);
  ShowWindow(progress, SW_HIDE);
  // The status text is shown here only when the sound reaction is off; otherwise TransferFinished
  // is called in its place.
  if (soundReaction_->on()) {
    soundReaction_->TransferFinished();
  } else {
    ShowWindow(GetDlgItem(window_, kStatusText), SW_SHOW);
  }
  ShowWindow(GetDlgItem(window_, kPictureText), SW_SHOW);
  SetStatus(captureEnableText_);
  EnableButtons(true);
  SetFocus(GetDlgItem(window_, kTakePictureButton));
}

void MainWindow::SetProgressRange(int low, int high) {
  SendDlgItemMessageA(window_, kProgressBar, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void MainWindow::SetProgressPosition(int position) {
  SendDlgItemMessageA(window_, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainWindow::End() {
  // Comes first because it reads the timer's values, and the timer is destroyed on the next line.
  StoreSettings();
  selfTimer_.reset();
  soundReaction_.reset();
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
  // Cleared so that the hook has no destroyed tooltip to send to.
  g_tooltip = nullptr;
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  g_hook = nullptr;
  // Has to come before ForgetCaptureWindow, since it removes the frame callback through capture_,
  // which that call sets to null.
  StopAcquiring();
  ForgetCaptureWindow();
  pvbSetNotifyCallBack(nullptr);
  // WM_SETFONT does not hand a font over to the control, so both are deleted here.
  if (normalFont_ != nullptr) DeleteObject(normalFont_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
  normalFont_ = boldFont_ = nullptr;
  picture_.Reset();
  box_ = nullptr;
  // Left alone if another MainWindow has taken the place in the meantime.
  if (g_current == this) g_current = nullptr;
  window_ = nullptr;
}

LRESULT MainWindow::SendCapture(UINT message, WPARAM wParam, LPARAM lParam) const {
  // The one way to the driver: a capture window that is missing or already destroyed gives 0,
  // which callers take as failure.
  if (capture_ == nullptr || !IsWindow(capture_)) return 0;
  return SendMessageA(capture_, message, wParam, lParam);
}

CAPSTATUS MainWindow::LiveStatus() const {
  // Zeroed first, so an unanswered request reads as no dropped frames and a 0 by 0 image, which
  // Layout and FitLiveWindow skip.
  CAPSTATUS status{};
  SendCapture(WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status));
  return status;
}

SIZE MainWindow::CaptureSize() const {
  const CAPSTATUS status = LiveStatus();
  return SIZE{static_cast<LONG>(status.uiImageWidth), static_cast<LONG>(status.uiImageHeight)};
}

std::string MainWindow::LoadText(UINT id, int chars) const {
  // Room for the characters and the terminator, then cut to the count LoadStringA returns; a
  // missing string gives an empty text.
  std::string text(static_cast<size_t>(chars) + 1, '\0');
  text.resize(static_cast<size_t>(
      LoadStringA(ResourceModule(), id, text.data(), static_cast<int>(text.size()))));
  return text;
}

void MainWindow::SetStatus(const std::string& text) {
  SetDlgItemTextA(window_, kStatusText, text.c_str());
}

}  // namespace lumo::twain
