// Focus, capture, activation, the keyboard state, and input as a user's actions produce it.
#include <algorithm>
#include <cstdlib>

#include "platform/base/clock.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/icons.h"
#include "platform/ui/painting.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/window_frame.h"

namespace lumo::ui {
namespace {

// Keeps one process-wide record of focus, capture, active window, cursor and keys, and turns
// simulated user actions into window messages. SimulateMouseMove, SimulateMouseButton and
// SimulateKey update the record and post to the window that capture, hit testing or focus picks,
// under one hold of the window lock. SetFocus, SetCapture and SetActiveWindow change the record
// under the lock but send their notices after releasing it, so a handler can change it again in
// between.
struct InputState {
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  POINT cursor{0, 0};
  BYTE keys[256] = {};
  HCURSOR cursor_shape = nullptr;
  // The last button press, to recognise a double click.
  HWND last_press_window = nullptr;
  UINT last_press_message = 0;
  DWORD last_press_time = 0;
  POINT last_press_point{0, 0};
};

// Allocated once and never freed, so calls made while the process exits still find it. Callers
// must hold the window lock.
InputState& State() {
  static auto* state = new InputState;
  return *state;
}

constexpr DWORD kDoubleClickTime = 500;

// Bit 0x80 means down. SimulateMouseButton updates the key table before posting, so a left press
// carries MK_LBUTTON and its release does not.
WPARAM MouseKeyFlagsLocked() {
  const BYTE* k = State().keys;
  WPARAM flags = 0;
  if (k[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (k[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// Posts one mouse message at the recorded cursor position. A capturing window gets it wherever the
// cursor is, skipping the disabled-root and frame checks; otherwise the window under the cursor is
// the target.
void PostMouseLocked(UINT message) {
  InputState& s = State();
  WindowPtr target = s.capture ? FindLocked(s.capture) : HitTestLocked(s.cursor, true);
  if (!target) return;
  if (!s.capture) {
    WindowPtr root = RootLocked(target);
    if (!root || (root->style & WS_DISABLED)) return;  // behind a modal dialog
    if (target == root) {
      // The frame: only the caption's close box does anything.
      POINT o = WindowOriginOnScreenLocked(*root);
      POINT at{s.cursor.x - o.x, s.cursor.y - o.y};
      // In window coordinates, so a point outside this rectangle is on the frame; it ends in this
      // block and leaves the double-click record alone.
      RECT client = ClientInWindowLocked(*root);
      if (at.x < client.left || at.y < client.top || at.x >= client.right ||
          at.y >= client.bottom) {
        RECT close = CloseBoxLocked(*root);
        if (message == WM_LBUTTONUP && at.x >= close.left && at.x < close.right &&
            at.y >= close.top && at.y < close.bottom) {
          root->queue->posted.push_back(
              MSG{root->handle, WM_SYSCOMMAND, SC_CLOSE, 0, timeGetTime(), s.cursor});
          WakeLocked(*root->queue);
        }
        return;
      }
    }
  }
  DWORD now = timeGetTime();
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    // The unsigned subtraction stays right when the millisecond clock wraps. After a press at
    // 1000, one at 1500 still pairs and one at 1501 does not; 2 pixels of drift pass, 3 do not.
    bool dbl = s.last_press_window == target->handle && s.last_press_message == message &&
               now - s.last_press_time <= kDoubleClickTime &&
               std::abs(s.cursor.x - s.last_press_point.x) <= 2 &&
               std::abs(s.cursor.y - s.last_press_point.y) <= 2 &&
               (target->window_class->style & CS_DBLCLKS);
    if (dbl) {
      message = message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
      // Forgetting the press makes a third quick click a plain press again.
      s.last_press_window = nullptr;
    } else {
      s.last_press_window = target->handle;
      s.last_press_message = message;
      s.last_press_time = now;
      s.last_press_point = s.cursor;
    }
  }
  POINT origin = ClientOriginOnScreenLocked(*target);
  // A capturing window can get points left of or above its client area: cursor 95 with origin 100
  // gives -5, stored as 0xFFFB, so receivers must sign-extend.
  LPARAM position = MAKELPARAM(static_cast<WORD>(s.cursor.x - origin.x),
                               static_cast<WORD>(s.cursor.y - origin.y));
  PostInputLocked(*target,
                  MSG{target->handle, message, MouseKeyFlagsLocked(), position, now, s.cursor});
}

}  // namespace

void SimulateMouseMove(int x, int y) {
  EnsureInitialised();
  Lock lock(WindowLock());
  State().cursor = POINT{x, y};
  PostMouseLocked(WM_MOUSEMOVE);
}

void SimulateMouseButton(MouseButton button, bool down) {
  EnsureInitialised();
  Lock lock(WindowLock());
  int vk = button == MouseButton::kLeft ? VK_LBUTTON : VK_RBUTTON;
  if (down) {
    State().keys[vk] |= 0x80;
  } else {
    State().keys[vk] &= static_cast<BYTE>(~0x80);
  }
  UINT message = button == MouseButton::kLeft ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                              : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
  PostMouseLocked(message);
}

// Goes through the normal hit test, so a covering or capturing window gets the click instead of
// the one named here.
void SimulateClick(HWND window, int clientX, int clientY) {
  POINT p{clientX, clientY};
  if (!ClientToScreen(window, &p)) return;
  SimulateMouseMove(p.x, p.y);
  SimulateMouseButton(MouseButton::kLeft, true);
  SimulateMouseButton(MouseButton::kLeft, false);
}

// Changes the key table without posting a message. The low bit flips on an up-to-down change, not
// on a repeated down: from 0x00, down gives 0x81, up 0x01, the next down 0x80.
void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  EnsureInitialised();
  Lock lock(WindowLock());
  BYTE& k = State().keys[virtualKey];
  if (down && !(k & 0x80)) k ^= 0x01;
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

void SimulateKey(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  EnsureInitialised();
  Lock lock(WindowLock());
  InputState& s = State();
  bool wasDown = (s.keys[virtualKey] & 0x80) != 0;
  BYTE& k = s.keys[virtualKey];
  if (down && !wasDown) k ^= 0x01;
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
  WindowPtr target = s.focus ? FindLocked(s.focus) : nullptr;
  if (!target && s.active) target = FindLocked(s.active);
  if (!target) return;
  bool alt = (s.keys[VK_MENU] & 0x80) != 0;
  // Alt is read after the table update, so on its own release it already counts as up; the VK_MENU
  // test keeps that message a WM_SYSKEYUP.
  bool system = alt || virtualKey == VK_MENU;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1, bit 29 for Alt held, bit 30 for a key already down, bit 31 for a release.
  // Releasing a held key without Alt gives 0xC0000001.
  LPARAM flags = 1;
  if (alt) flags |= LPARAM{1} << 29;
  if (wasDown) flags |= LPARAM{1} << 30;
  if (!down) flags |= LPARAM{1} << 31;
  PostInputLocked(*target, MSG{target->handle, message, static_cast<WPARAM>(virtualKey), flags,
                               timeGetTime(), s.cursor});
}

void SimulateKeyStroke(int virtualKey) {
  SimulateKey(virtualKey, true);
  SimulateKey(virtualKey, false);
}

}  // namespace lumo::ui

using namespace lumo::ui;

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  EnsureInitialised();
  Lock lock(WindowLock());
  BYTE k = State().keys[virtualKey];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  *point = State().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SimulateMouseMove(x, y);
  return TRUE;
}

HWND GetFocus() {
  EnsureInitialised();
  Lock lock(WindowLock());
  return State().focus;
}

HWND SetFocus(HWND window) {
  EnsureInitialised();
  HWND root = nullptr;
  {
    Lock lock(WindowLock());
    if (window == State().focus) return window;
    if (window) {
      WindowPtr w = FindLocked(window);
      if (!w) return nullptr;
      root = HandleOf(RootLocked(w));
    }
  }
  // Activation comes first because it can clear the focus, and a WM_ACTIVATE handler may set it.
  // If that handler already chose this window, the notices have gone out and nothing is left to
  // do.
  if (root && GetActiveWindow() != root) {
    SetActiveWindow(root);
    if (GetFocus() == window) return window;
  }
  HWND old;
  {
    Lock lock(WindowLock());
    old = State().focus;
    State().focus = window;
  }
  if (old) SendNotify(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have moved the focus again; this window then gets no WM_SETFOCUS.
  if (window && GetFocus() == window) {
    SendNotify(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetCapture() {
  EnsureInitialised();
  Lock lock(WindowLock());
  return State().capture;
}

HWND SetCapture(HWND window) {
  EnsureInitialised();
  HWND old;
  {
    Lock lock(WindowLock());
    if (!FindLocked(window)) return nullptr;
    old = State().capture;
    State().capture = window;
  }
  if (old && old != window) {
    SendNotify(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  }
  return old;
}

BOOL ReleaseCapture() {
  EnsureInitialised();
  HWND old;
  {
    Lock lock(WindowLock());
    old = State().capture;
    State().capture = nullptr;
  }
  if (old) SendNotify(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetActiveWindow() {
  EnsureInitialised();
  Lock lock(WindowLock());
  return State().active;
}

HWND SetActiveWindow(HWND window) {
  EnsureInitialised();
  HWND old;
  {
    Lock lock(WindowLock());
    WindowPtr w = window ? RootLocked(FindLocked(window)) : nullptr;
    if (window && !w) return nullptr;
    // From here a child handle stands for its top-level window, so activating a child of the
    // active window changes nothing.
    window = HandleOf(w);
    old = State().active;
    if (old == window) return old;
    State().active = window;
    if (w) {
      auto& z = ZOrderLocked();
      z.erase(std::remove(z.begin(), z.end(), window), z.end());
      z.insert(z.begin(), window);
      InvalidateFrameLocked(*w);
      Backend().Raised(*w);
    }
    if (WindowPtr o = FindLocked(old)) InvalidateFrameLocked(*o);
  }
  if (old && IsWindow(old)) {
    SendNotify(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  }
  // Read after the deactivation notice, whose handler may have moved the focus. The local copy
  // still names the receiver of WM_KILLFOCUS once the field is cleared. The new window is not
  // given the focus here.
  HWND focus = GetFocus();
  if (focus && old && (focus == old || IsChild(old, focus)) && window != old) {
    Lock lock(WindowLock());
    State().focus = nullptr;
  }
  if (focus && old && (focus == old || IsChild(old, focus))) {
    SendNotify(focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  if (window) {
    SendNotify(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  }
  return old;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HCURSOR SetCursor(HCURSOR cursor) {
  EnsureInitialised();
  Lock lock(WindowLock());
  HCURSOR old = State().cursor_shape;
  State().cursor_shape = cursor;
  return old;
}

HCURSOR GetCursor() {
  EnsureInitialised();
  Lock lock(WindowLock());
  return State().cursor_shape;
}
