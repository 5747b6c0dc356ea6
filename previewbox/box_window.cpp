/*
 * Runs the preview box's window: it registers the class, creates and resizes the box, and turns
 * mouse messages into a selection. A press picks a drag mode by hit test and takes the capture,
 * moves show and report the would-be selection, and the release commits it. The handlers share the
 * single state behind TheBox(), so each depends on what earlier messages left there. RedrawBox
 * only marks the window; the drawing happens in WM_PAINT, apart from the drag feedback, which
 * FollowDrag draws at once.
 */
#include "previewbox/box_window.h"

#include "platform/base/module_info.h"
#include "platform/ui/gdi.h"
#include "platform/ui/icons.h"
#include "previewbox/box_glyphs.h"
#include "previewbox/box_painting.h"

namespace lumo::previewbox {
namespace {

constexpr char kClassName[] = "OKR_FRAMEVIEW32";

// The signed 16 bits matter during capture, when the mouse can be left of or above the window: a
// low word of 0xFFFB is -5.
ClientPoint PointOf(LPARAM lParam) {
  return ClientPoint{static_cast<int16_t>(GET_X_LPARAM(lParam)),
                     static_cast<int16_t>(GET_Y_LPARAM(lParam))};
}

// The callee gets a copy: whatever it writes there leaves the box's state alone.
void Notify(const Selection& s) {
  int32_t values[4] = {s.left, s.top, s.right, s.bottom};
  if (TheBox().notify != nullptr) TheBox().notify(values);
}

// Leaves the drag mode before letting go of the capture, so the capture change that follows is
// not taken for a lost drag.
void EndDrag(HWND window) {
  BoxState& box = TheBox();
  box.drag = DragMode::kNone;
  if (GetCapture() == window) ReleaseCapture();
}

// Abandons a drag without committing it; the repaint takes its feedback away.
void CancelDrag(HWND window) {
  EndDrag(window);
  TheBox().feedback.Forget();
  RedrawBox();
}

void ShowPicture(HWND window, HGLOBAL block) {
  BoxState& box = TheBox();
  // Frees the old picture before the new one is built; if that fails, the box falls back to its
  // idle look.
  box.picture.reset();
  box.picture = BoxPicture::FromBlock(window, block);
}

void Paint(HWND window) {
  BoxState& box = TheBox();
  // The full repaint wipes out the drag lines, so the feedback must forget them, and a running
  // drag ends uncommitted.
  box.feedback.Forget();
  EndDrag(window);
  HDC dc = GetDC(window);
  PaintBox(dc, box);
  ReleaseDC(window, dc);
  // GetDC, unlike BeginPaint, does not clear the update region; without this call WM_PAINT would
  // keep coming.
  ValidateRect(window, nullptr);
}

void SetCursorForPosition(HWND window) {
  const BoxState& box = TheBox();
  DragMode mode = box.drag;
  if (mode == DragMode::kNone) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    mode = HitTest(box.area, box.selection,
                   ClientPoint{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
  }
  SetCursor(CursorFor(mode));
}

void StartDrag(HWND window, ClientPoint point) {
  BoxState& box = TheBox();
  const DragMode mode = HitTest(box.area, box.selection, point);
  if (mode == DragMode::kNone) return;
  box.drag = mode;
  box.anchor = point;
  SetCapture(window);
}

void FollowDrag(HWND window, ClientPoint point) {
  BoxState& box = TheBox();
  if (box.drag == DragMode::kNone) return;
  // Computed from the committed selection and the anchor, not from the last move, so steps do not
  // add up: with the anchor at x 50, moves to 60 and 70 are measured as 10 and 20.
  const Selection wouldBe = DragResult(box.drag, box.area, box.selection, box.anchor, point);
  HDC dc = GetDC(window);
  box.feedback.Show(dc, box.drag, box.area, wouldBe);
  ReleaseDC(window, dc);
  Notify(wouldBe);
}

void FinishDrag(HWND window, ClientPoint point) {
  BoxState& box = TheBox();
  if (box.drag != DragMode::kNone) {
    // Needs the drag mode, so it comes before EndDrag clears it.
    box.selection = DragResult(box.drag, box.area, box.selection, box.anchor, point);
    box.feedback.Forget();
    RedrawBox();
  }
  EndDrag(window);
  // Reported even when no drag was running; this is also how a double click's SelectAll reaches
  // the callback, on the button release that follows it.
  Notify(box.selection);
}

void SelectAll() {
  BoxState& box = TheBox();
  box.selection = WholeArea(box.area);
  RedrawBox();
}

void Destroyed(HWND window) {
  BoxState& box = TheBox();
  if (window != box.window) return;  // an older box: the state is the newer one's
  box.picture.reset();
  EndDrag(window);
  box.feedback.Forget();
  box.idle_text.reset();
  box.window = nullptr;
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxState& box = TheBox();
  switch (message) {
    case kSetPictureMessage:
      ShowPicture(window, reinterpret_cast<HGLOBAL>(lParam));
      InvalidateRect(window, nullptr, FALSE);
      return box.picture ? 1 : 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_SETCURSOR:
      SetCursorForPosition(window);
      return TRUE;
    case WM_LBUTTONDOWN:
      StartDrag(window, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      FollowDrag(window, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      FinishDrag(window, PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (box.drag == DragMode::kNone) SelectAll();
      return 0;
    case WM_RBUTTONUP:
      if (box.drag != DragMode::kNone) {
        CancelDrag(window);
      } else {
        SelectAll();
        Notify(box.selection);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && box.drag != DragMode::kNone) CancelDrag(window);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window that gains the capture; once another has it, the button release
      // may never arrive here.
      if (box.drag != DragMode::kNone && reinterpret_cast<HWND>(lParam) != window) {
        CancelDrag(window);
      }
      return 0;
    case WM_DESTROY:
      Destroyed(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An exception must not pass through the system code that called the procedure.
  try {
    return HandleMessage(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// A class left behind by an earlier load of this library would still name that load's
// procedure, so it is replaced.
bool RegisterBoxClass() {
  HINSTANCE instance = LumoThisModule();
  WNDCLASSA existing{};
  if (GetClassInfoA(instance, kClassName, &existing) && existing.hInstance == instance) {
    if (existing.lpfnWndProc == BoxProc) return true;
    UnregisterClassA(kClassName, instance);
  }
  WNDCLASSA wc{};
  // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5));
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

BoxState& TheBox() {
  static BoxState box;
  return box;
}

HWND CreateBoxWindow(HWND parent, int x, int y, PreviewArea area) {
  if (!RegisterBoxClass()) return nullptr;
  HWND window =
      CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE, x, y, area.width + kBoxExtraWidth,
                      area.height + kBoxExtraHeight, parent, nullptr, LumoThisModule(), nullptr);
  if (window == nullptr) return nullptr;
  // The state is taken over only once the window exists, so a failed creation leaves the earlier
  // box's state alone.
  BoxState& box = TheBox();
  box.window = window;
  box.area = area;
  box.selection = WholeArea(area);
  Glyphs();
  ShowWindow(window, SW_SHOW);
  RedrawBox();
  return window;
}

void ResizeBox(PreviewArea area) {
  BoxState& box = TheBox();
  box.area = area;
  if (box.window == nullptr) return;
  SetWindowPos(box.window, nullptr, 0, 0, area.width + kBoxExtraWidth,
               area.height + kBoxExtraHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawBox();
}

void RedrawBox() {
  // No erase is asked for, since PaintBox covers the whole box.
  if (TheBox().window != nullptr) InvalidateRect(TheBox().window, nullptr, FALSE);
}

}  // namespace lumo::previewbox
