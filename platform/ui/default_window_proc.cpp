// What a window does with a message its procedure leaves to the default.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi_objects.h"
#include "platform/ui/icons.h"
#include "platform/ui/painting.h"
#include "platform/ui/window_frame.h"

using namespace lumo::ui;

namespace {

// Names the part of the window under a screen position. The close box is tested before the
// caption, because it lies in the caption's band and would otherwise be reported as part of it.
LRESULT HitTest(HWND window, LPARAM lParam) {
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return HTNOWHERE;
  POINT origin = WindowOriginOnScreenLocked(*w);
  POINT p{GET_X_LPARAM(lParam) - origin.x, GET_Y_LPARAM(lParam) - origin.y};
  RECT client = ClientInWindowLocked(*w);
  if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) {
    return HTCLIENT;
  }
  RECT close = CloseBoxLocked(*w);
  if (p.x >= close.left && p.x < close.right && p.y >= close.top && p.y < close.bottom) {
    return HTCLOSE;
  }
  FrameInsets in = FrameInsetsFor(w->style, w->ex_style);
  // The caption is the lowest part of the top inset: with a top of 22 and a caption of 18, it
  // covers y from 4 to 21.
  if (in.caption && p.y >= in.top - in.caption && p.y < in.top) return HTCAPTION;
  return HTNOWHERE;
}

// The parent of a child window; null for a top-level one.
HWND ParentOfChild(HWND window) {
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  return (w && (w->style & WS_CHILD)) ? w->parent : nullptr;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      // Zero here would make window creation fail.
      return TRUE;
    case WM_SETTEXT: {
      Lock lock(WindowLock());
      const char* text = reinterpret_cast<const char*>(lParam);
      // A null pointer or an integer resource id in place of a string clears the text.
      w->text = (text && !IS_INTRESOURCE(text)) ? text : "";
      if (!(w->style & WS_CHILD)) {
        InvalidateFrameLocked(*w);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      Lock lock(WindowLock());
      // The caller's size includes the terminator, so "Hello" read into 5 bytes gives "Hell" and
      // returns 4.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(WindowLock());
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT: {
      {
        Lock lock(WindowLock());
        w->font = reinterpret_cast<HFONT>(wParam);
      }
      if (lParam) InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      Lock lock(WindowLock());
      return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the area as painted; without it WM_PAINT would keep
      // coming back.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->window_class->background;
      COLORREF colour;
      // Zero tells the sender that the background has not been erased.
      if (!brush || !BrushColour(brush, &colour)) return 0;
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so 0xF063 must still count as
      // SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Posted, so the close starts only after this key message has been handled.
      if (wParam == VK_F4) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST:
      return HitTest(window, lParam);
    case WM_SETCURSOR: {
      HWND parent = ParentOfChild(window);
      // The parent is asked first, and a non-zero answer means it has set the cursor. Each
      // parent's default does the same, so the question climbs to the top-level window.
      if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam)) {
        return TRUE;
      }
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
        HCURSOR cursor = w->window_class->cursor;
        SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (HWND parent = ParentOfChild(window)) {
        LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam);
        // Zero means the parent made no decision, and the click then activates the window.
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus already on this window or inside it is left alone, so activation does not pull it
        // away from a child control.
        if (!focus || (focus != window && !IsChild(window, focus))) SetFocus(window);
      }
      return 0;
    default:
      return 0;
  }
}
