/*
 * Runs the capture window: it turns WM_CAP messages into calls on a connected driver and keeps the
 * last frame for painting, saving and the frame callback. The window procedure finds the window's
 * state in a locked table and passes the message to Handle, holding a reference but not the lock.
 * Connecting opens the driver and adopts its format, which sizes the frame buffer that each grab
 * fills, whether asked for by message or by the preview timer. Driver calls and callbacks may lead
 * back into the window, so a busy count refuses or postpones whatever would close the driver under
 * them.
 */
#include "platform/vfw/capture_window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/base/clock.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/vfw/dib_file.h"
#include "platform/vfw/driver_list.h"
#include "platform/vfw/frame_painter.h"

namespace lumo::vfw {
namespace {

constexpr UINT_PTR kPreviewTimer = 1;

// The state of each capture window. A message in progress holds its own reference, so a window
// destroyed from inside a driver dialog keeps its state until that dialog returns. The table goes
// when the library unloads (a host closing its data source and opening it again must not leave
// one behind each time), but a window still open then keeps its state for good: its driver is not
// closed while the libraries it needs are being unloaded.
class WindowTable : public std::unordered_map<HWND, std::shared_ptr<CaptureWindow>> {
 public:
  WindowTable() = default;
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;
  ~WindowTable() {
    // Each reference is moved to a heap object that is never freed, so when the map's own
    // destructor runs it holds only null pointers and destroys no CaptureWindow.
    for (auto& entry : *this) new std::shared_ptr<CaptureWindow>(std::move(entry.second));
  }
};

std::mutex g_windowsMutex;
// Declared after the mutex, so it is destroyed before it.
WindowTable g_windows;

// Returns a copy of the reference, which keeps the state alive after the lock is released. Null
// means the window has no entry, as before WM_CREATE or after WM_NCDESTROY.
std::shared_ptr<CaptureWindow> StateOf(HWND window) {
  std::lock_guard lock(g_windowsMutex);
  auto found = g_windows.find(window);
  return found != g_windows.end() ? found->second : nullptr;
}

void CopyText(const char* text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || size == 0) return;
  // One byte is kept for the terminator: "Camera" with size 5 becomes "Came" and a zero. Size 0
  // had to be turned away above, or size - 1 would wrap to a huge value.
  const size_t length = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Copies the shorter of the caller's size and the record. For a 76-byte CAPSTATUS, size 8 writes
// just the image width and height, and size 100 writes 76 bytes and leaves the rest alone. The
// caller must have ruled out a null `out`.
template <typename Record>
void CopyRecord(const Record& record, WPARAM size, Record* out) {
  std::memcpy(out, &record, std::min<size_t>(size, sizeof record));
}

LRESULT CaptureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_CREATE) {
      // Built before the lock is taken, so the table is locked only for the insertion.
      auto state = std::make_shared<CaptureWindow>(window);
      std::lock_guard lock(g_windowsMutex);
      g_windows[window] = std::move(state);
      return 0;
    }
    if (message == WM_NCDESTROY) {
      // Declared outside the locked block so that, if this is the last reference, the state is
      // destroyed after the table's lock is released. A message still in progress keeps its own
      // reference and the state with it.
      std::shared_ptr<CaptureWindow> state;
      {
        std::lock_guard lock(g_windowsMutex);
        auto found = g_windows.find(window);
        if (found != g_windows.end()) {
          state = std::move(found->second);
          g_windows.erase(found);
        }
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }
    // The table is not locked while Handle runs, so a driver or callback can send this window
    // further messages without a deadlock.
    if (std::shared_ptr<CaptureWindow> state = StateOf(window)) {
      bool handled = false;
      const LRESULT result = state->Handle(message, wParam, lParam, handled);
      if (handled) return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  } catch (...) {
    // No exception may leave a window procedure. A result of -1 from WM_CREATE makes the window's
    // creation fail; any other message reads as failed or unhandled with 0.
    return message == WM_CREATE ? -1 : 0;
  }
}

}  // namespace

// Marks a stretch in which the driver or the frame callback may be running. The marks nest: a
// dialog makes the count 1 and a preview frame during it 2, and only the return to 0 carries out a
// postponed disconnect. By then Disconnect no longer finds the window busy and goes through.
class CaptureWindow::Busy {
 public:
  explicit Busy(CaptureWindow& window) : window_(window) { ++window_.busy_; }
  ~Busy() {
    if (--window_.busy_ == 0 && window_.disconnectPending_) {
      window_.disconnectPending_ = false;
      window_.Disconnect();
    }
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  CaptureWindow& window_;
};

// A class left behind by an earlier load of this library (a data source closed and opened again
// unloads it) would still name that load's procedure, so it is replaced.
bool RegisterCaptureWindowClass() {
  WNDCLASSA existing{};
  if (GetClassInfoA(nullptr, kCaptureWindowClass, &existing)) {
    // The same procedure means this load registered the class already, so repeated calls change
    // nothing.
    if (existing.lpfnWndProc == CaptureWindowProc) return true;
    UnregisterClassA(kCaptureWindowClass, existing.hInstance);
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = CaptureWindowProc;
  wc.lpszClassName = kCaptureWindowClass;
  return RegisterClassA(&wc) != 0;
}

// Sets `handled` to false for messages that should go on to DefWindowProcA. A case that breaks out
// of the switch ends up there too, as a timer with another id does.
LRESULT CaptureWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_CAP_DRIVER_CONNECT:
      return Connect(wParam);
    case WM_CAP_DRIVER_DISCONNECT:
      return Disconnect();
    case WM_CAP_DRIVER_GET_NAMEA:
    case WM_CAP_DRIVER_GET_VERSIONA:
      if (!connected() || lParam == 0 || wParam == 0) return FALSE;
      CopyText(message == WM_CAP_DRIVER_GET_NAMEA ? driver_.description() : driver_.version(),
               wParam, lParam);
      return TRUE;
    case WM_CAP_DRIVER_GET_CAPS:
      return GetCaps(wParam, reinterpret_cast<CAPDRIVERCAPS*>(lParam));
    case WM_CAP_GET_STATUS:
      return GetStatus(wParam, reinterpret_cast<CAPSTATUS*>(lParam));
    case WM_CAP_GET_VIDEOFORMAT:
      return GetVideoFormat(wParam, reinterpret_cast<BITMAPINFO*>(lParam));
    case WM_CAP_SET_VIDEOFORMAT:
      return SetVideoFormat(wParam, reinterpret_cast<const BITMAPINFO*>(lParam));
    case WM_CAP_SET_PREVIEW:
      if (wParam) return StartPreview();
      StopPreview();
      return TRUE;
    case WM_CAP_SET_PREVIEWRATE:
      return SetPreviewRate(wParam);
    case WM_CAP_SET_SCALE:
      scale_ = wParam != 0;
      // Scaling affects only how the stored frame is drawn, so a repaint is enough and no new
      // frame is taken.
      InvalidateRect(window_, nullptr, FALSE);
      return TRUE;
    case WM_CAP_GRAB_FRAME:
      return Grab(true);
    case WM_CAP_GRAB_FRAME_NOSTOP:
      return Grab(false);
    case WM_CAP_FILE_SAVEDIBA:
      return SaveDib(reinterpret_cast<const char*>(lParam));
    case WM_CAP_DLG_VIDEOFORMAT:
      return RunDialog(&LumoCaptureDriverTable::FormatDialog, true);
    case WM_CAP_DLG_VIDEOSOURCE:
      return RunDialog(&LumoCaptureDriverTable::SourceDialog, false);
    case WM_CAP_SET_CALLBACK_FRAME:
      frameCallback_ = reinterpret_cast<CAPVIDEOCALLBACK>(lParam);
      return TRUE;
    case WM_CAP_SET_USER_DATA:
      userData_ = lParam;
      return TRUE;
    case WM_CAP_GET_USER_DATA:
      return userData_;
    case WM_TIMER:
      if (wParam != kPreviewTimer) break;
      // A timer message already queued when the preview stopped is swallowed here without a grab.
      // Only failed preview frames count as dropped, not failed grabs by message.
      if (preview_ && !DeliverFrame()) ++framesDropped_;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole client area
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DESTROY:
      EndOfWindow();
      return 0;
    default:
      break;
  }
  handled = false;
  return 0;
}

// A bad index or a busy window leaves the present connection alone. Past that check the old driver
// is closed first, so a failure later on leaves the window with no driver.
BOOL CaptureWindow::Connect(WPARAM index) {
  if (busy_ > 0 || index >= kCaptureDriverCount) return FALSE;
  Disconnect();
  if (!driver_.Load(static_cast<unsigned>(index))) return FALSE;
  // Covers Open and GetFormat: if the window is destroyed during them, the disconnect waits until
  // this function returns.
  Busy busy(*this);
  BITMAPINFOHEADER header{};
  if (driver_.table().Open() != 1) {
    driver_.Release();
    return FALSE;
  }
  if (driver_.table().GetFormat(&header) != 1 || !AdoptFormat(header)) {
    // Close is owed only once Open has succeeded, which is why the branch above releases without
    // it.
    driver_.table().Close();
    driver_.Release();
    return FALSE;
  }
  driverIndex_ = static_cast<unsigned>(index);
  connectedAt_ = GetTickCount();
  frames_ = 0;
  framesDropped_ = 0;
  InvalidateRect(window_, nullptr, FALSE);
  return TRUE;
}

BOOL CaptureWindow::Disconnect() {
  // Refused while a driver call or callback is running, since closing would take the driver and
  // the frame buffer from under it.
  if (busy_ > 0 || !connected()) return FALSE;
  // The order matters: the timer stops before the driver it grabs from closes, and Close is
  // reached through the driver's table, so it must come before Release.
  StopPreview();
  driver_.table().Close();
  driver_.Release();
  format_ = {};
  frame_ = {};
  frameValid_ = false;
  InvalidateRect(window_, nullptr, FALSE);
  return TRUE;
}

void CaptureWindow::EndOfWindow() {
  StopPreview();
  // Disconnect would merely return FALSE here and leave the driver open, so the request is noted
  // for the outermost Busy to carry out.
  if (busy_ > 0) {
    disconnectPending_ = true;
  } else {
    Disconnect();
  }
}

// Makes a format current and sizes the frame buffer for it; false, with nothing changed, for a
// format that DescribeFrame does not accept.
bool CaptureWindow::AdoptFormat(const BITMAPINFOHEADER& header) {
  const std::optional<FrameFormat> format = DescribeFrame(header);
  if (!format) return false;
  if (frame_.size() != format->imageSize) {
    // The new buffer is complete before anything is replaced, so a failed allocation leaves the
    // old format and frame matching each other.
    std::vector<uint8_t> buffer(format->imageSize);
    frame_.swap(buffer);
  }
  format_ = *format;
  // Even when the size is unchanged, the old rows belong to the old format and must not be shown
  // or saved under the new one.
  frameValid_ = false;
  return true;
}

// A dialog or an accepted format may have changed what the driver delivers.
void CaptureWindow::RefreshFormat() {
  BITMAPINFOHEADER header{};
  if (!connected() || driver_.table().GetFormat(&header) != 1) return;
  const std::optional<FrameFormat> format = DescribeFrame(header);
  // Compares the headers as DescribeFrame returns them. If they are equal, the last frame stays
  // valid, so a cancelled dialog does not blank the window.
  if (format && std::memcmp(&format->header, &format_.header, sizeof header) == 0) return;
  if (!AdoptFormat(header)) frameValid_ = false;
  InvalidateRect(window_, nullptr, FALSE);
}

// Takes one frame into frame_ and hands it to the callback, if one is set. Both the preview timer
// and the grab messages come through here.
bool CaptureWindow::DeliverFrame() {
  if (!connected()) return false;
  Busy busy(*this);
  frameValid_ = driver_.table().GrabFrame(frame_.data(), static_cast<uint32_t>(frame_.size())) == 1;
  // Repaints after a failed grab as well, because Paint then has to show black instead of the last
  // frame.
  InvalidateRect(window_, nullptr, FALSE);
  if (!frameValid_) return false;
  ++frames_;
  if (frameCallback_ != nullptr) {
    frameHeader_ = VIDEOHDR{};
    frameHeader_.lpData = frame_.data();
    frameHeader_.dwBufferLength = static_cast<DWORD>(frame_.size());
    frameHeader_.dwBytesUsed = format_.imageSize;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // gives 0x200, or 512 ms.
    frameHeader_.dwTimeCaptured = GetTickCount() - connectedAt_;
    frameHeader_.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
    // The callback gets a pointer straight into frame_, not a copy, and the next grab overwrites
    // those bytes. Busy is still held, so connect, disconnect and set-format messages sent from
    // the callback are refused.
    frameCallback_(window_, &frameHeader_);
  }
  return true;
}

BOOL CaptureWindow::Grab(bool stopPreview) {
  if (!connected()) return FALSE;
  if (stopPreview) StopPreview();
  return DeliverFrame();
}

BOOL CaptureWindow::StartPreview() {
  if (!connected()) return FALSE;
  // Setting a timer with an id already in use replaces it, so starting a running preview does not
  // add a second timer.
  if (SetTimer(window_, kPreviewTimer, previewRate_, nullptr) == 0) return FALSE;
  preview_ = true;
  return TRUE;
}

void CaptureWindow::StopPreview() {
  if (preview_) KillTimer(window_, kPreviewTimer);
  preview_ = false;
}

BOOL CaptureWindow::SetPreviewRate(WPARAM milliseconds) {
  // Clamped before the cast: 0 becomes 1, and a 64-bit value such as 0x100000000 becomes
  // 0xFFFFFFFF instead of being cut down to 0.
  previewRate_ = static_cast<UINT>(std::clamp<WPARAM>(milliseconds, 1, 0xFFFFFFFF));
  // A running preview takes the new rate at once; otherwise it is kept for the next StartPreview.
  if (preview_) return SetTimer(window_, kPreviewTimer, previewRate_, nullptr) != 0;
  return TRUE;
}

// `dialog` selects which function of the driver's table to call. The format dialog pauses the
// preview, while the source dialog leaves it running. A cancelled dialog still returns TRUE; only
// an unavailable one gives FALSE.
BOOL CaptureWindow::RunDialog(DriverDialog dialog, bool pausePreview) {
  if (!connected()) return FALSE;
  const bool resume = pausePreview && preview_;
  if (resume) StopPreview();
  int32_t result = kCaptureDialogUnavailable;
  {
    Busy busy(*this);
    result = (driver_.table().*dialog)(window_);
    RefreshFormat();
  }
  // Comes after the Busy block, whose end may carry out a postponed disconnect; StartPreview then
  // finds no driver and sets no timer.
  if (resume) StartPreview();
  return result != kCaptureDialogUnavailable;
}

BOOL CaptureWindow::GetCaps(WPARAM size, CAPDRIVERCAPS* caps) {
  if (!connected() || caps == nullptr || size == 0) return FALSE;
  LumoCaptureDriverCaps driverCaps{};
  {
    Busy busy(*this);
    if (driver_.table().GetCaps(&driverCaps) != 1) return FALSE;
  }
  // Fields not set below stay 0, which reports no overlay, no display dialog and no palettes.
  CAPDRIVERCAPS record{};
  record.wDeviceIndex = driverIndex_;
  record.fHasDlgVideoSource = driverCaps.hasSourceDialog != 0;
  record.fHasDlgVideoFormat = driverCaps.hasFormatDialog != 0;
  record.fCaptureInitialized = TRUE;
  CopyRecord(record, size, caps);
  return TRUE;
}

BOOL CaptureWindow::GetStatus(WPARAM size, CAPSTATUS* status) const {
  if (!connected() || status == nullptr || size == 0) return FALSE;
  CAPSTATUS record{};
  record.uiImageWidth = static_cast<UINT>(format_.header.biWidth);
  record.uiImageHeight = static_cast<UINT>(format_.header.biHeight);
  record.fLiveWindow = preview_;
  record.fScale = scale_;
  record.dwCurrentVideoFrame = frames_;
  record.dwCurrentVideoFramesDropped = framesDropped_;
  CopyRecord(record, size, status);
  return TRUE;
}

// Returns the full size needed even when less was copied, so a caller can ask with a null buffer
// first. With colourCount 256 that is 40 + 256 * 4 = 1064 bytes; with no colour table it is 40.
LRESULT CaptureWindow::GetVideoFormat(WPARAM size, BITMAPINFO* info) const {
  if (!connected()) return 0;
  const size_t needed = sizeof(BITMAPINFOHEADER) + format_.colourCount * sizeof(RGBQUAD);
  if (info == nullptr || size == 0) return static_cast<LRESULT>(needed);
  // Holds at most kGreyLevels colours, so colourCount must not exceed that. The array starts
  // uninitialised, and the final copy stops at `needed`, the part that has been filled.
  std::array<uint8_t, sizeof(BITMAPINFOHEADER) + kGreyLevels * sizeof(RGBQUAD)> record;
  std::memcpy(record.data(), &format_.header, sizeof format_.header);
  for (uint32_t i = 0; i < format_.colourCount; ++i) {
    const BYTE level = static_cast<BYTE>(i);
    const RGBQUAD grey{level, level, level, 0};
    std::memcpy(record.data() + sizeof(BITMAPINFOHEADER) + i * sizeof grey, &grey, sizeof grey);
  }
  std::memcpy(info, record.data(), std::min<size_t>(size, needed));
  return static_cast<LRESULT>(needed);
}

BOOL CaptureWindow::SetVideoFormat(WPARAM size, const BITMAPINFO* info) {
  if (!connected() || busy_ > 0 || info == nullptr || size < sizeof(BITMAPINFOHEADER)) {
    return FALSE;
  }
  BITMAPINFOHEADER header;
  // SetFormat takes a pointer it may write through, so the driver gets a copy and the caller's
  // record stays as it was. Only the header is read; a colour table after it is ignored.
  std::memcpy(&header, &info->bmiHeader, sizeof header);
  if (!DescribeFrame(header)) return FALSE;
  Busy busy(*this);
  if (driver_.table().SetFormat(&header) != 1) return FALSE;
  // Reads the format back from the driver instead of trusting the request, so the buffer fits what
  // will really be delivered.
  RefreshFormat();
  return TRUE;
}

BOOL CaptureWindow::SaveDib(const char* path) const {
  // A frame must have been grabbed since the last connection or format change, and the latest grab
  // must have succeeded.
  if (!connected() || !frameValid_) return FALSE;
  return SaveFrameAsBmp(path, format_, frame_.data());
}

void CaptureWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  // Either branch fills the window before EndPaint; without a valid frame it is plain black.
  if (frameValid_) {
    PaintFrame(dc, client, format_, frame_.data(), scale_);
  } else {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(window_, &paint);
}

}  // namespace lumo::vfw

// Registers the class on demand, so a host needs no separate setup call. Any failure, exceptions
// included, comes back as a null handle.
HWND capCreateCaptureWindowA(LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                             HWND parent, int id) {
  try {
    if (!lumo::vfw::RegisterCaptureWindowClass()) return nullptr;
    // A child's menu handle is its id; other windows have no menu.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<intptr_t>(id)) : nullptr;
    return CreateWindowExA(0, lumo::vfw::kCaptureWindowClass, windowName, style, x, y, width,
                           height, parent, menu, nullptr, nullptr);
  } catch (...) {
    return nullptr;
  }
}
