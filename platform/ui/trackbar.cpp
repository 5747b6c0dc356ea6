// Trackbars: a thumb on a channel, moved by mouse and keyboard, reporting every move to the
// parent as WM_HSCROLL (WM_VSCROLL for vertical ones) with the platform's scroll codes.
#include <algorithm>
#include <vector>

#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"

namespace lumo::ui {
namespace {

// Turns mouse, keyboard and timer input into a position between min and max and reports it to the
// parent as scroll messages. GeometryOf maps the position to pixels for painting and hit testing,
// and the drag code in TrackbarProc does the reverse. The position is changed through MoveTo,
// which clamps and repaints but tells nobody; the input branches call Notify afterwards, so a
// parent that asks for the position on a notice gets the new one. A press on the thumb sets
// dragging, a press beside it sets paging, and releasing or losing the capture ends either.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kMargin = 8;        // channel ends from the client edges
constexpr UINT_PTR kRepeatTimer = 1;

struct TrackbarState {
  LONG min = 0;
  LONG max = 100;
  LONG pos = 0;
  LONG page = 20;
  LONG line = 1;
  LONG tic_frequency = 1;
  // Marks set one by one with TBM_SETTIC, in the order given. The two end marks and the automatic
  // ones are worked out in Paint and not stored here.
  std::vector<LONG> tics;
  bool dragging = false;
  // Distance from the thumb's leading edge to the pointer at the press, kept so that the thumb
  // does not jump when the drag starts.
  int drag_offset = 0;
  int paging = 0;  // -1 page up, +1 page down while the button is held
};

bool IsVertical(HWND bar) { return (GetWindowLongPtrA(bar, GWL_STYLE) & TBS_VERT) != 0; }

struct Geometry {
  RECT channel;
  RECT thumb;
  int usable;  // pixels the thumb's leading edge can travel
};

// Works along one axis and swaps the coordinates at the end for vertical bars. A bar 200 pixels
// long has its channel from 8 to 192, so usable is 192 - 8 - 11 = 173, and position 50 of 0 to 100
// puts the thumb's leading edge at 8 + 50 * 173 / 100 = 94.
Geometry GeometryOf(HWND bar, const TrackbarState& s) {
  RECT client;
  GetClientRect(bar, &client);
  bool vertical = IsVertical(bar);
  LONG along = vertical ? client.bottom : client.right;
  LONG across = vertical ? client.right : client.bottom;
  LONG thickness = std::clamp<LONG>(across - 8, 8, 21);
  LONG start = kMargin;
  // A bar too short for its margins still gets a channel as long as the thumb, which makes usable
  // 0 and not negative.
  LONG end = std::max(start + kThumbLength, along - kMargin);
  int usable = static_cast<int>(end - start - kThumbLength);
  LONG range = s.max - s.min;
  // The product is taken in 64 bits so that a wide range does not overflow it. An empty or
  // reversed range puts the thumb at the start.
  LONG lead = start + (range > 0 ? static_cast<LONG>(int64_t{s.pos - s.min} * usable / range) : 0);
  Geometry g{};
  LONG channelAt = 2 + thickness / 2 - 2;
  if (!vertical) {
    g.channel = RECT{start, channelAt, end, channelAt + 4};
    g.thumb = RECT{lead, 2, lead + kThumbLength, 2 + thickness};
  } else {
    g.channel = RECT{channelAt, start, channelAt + 4, end};
    g.thumb = RECT{2, lead, 2 + thickness, lead + kThumbLength};
  }
  g.usable = usable;
  return g;
}

void Notify(HWND bar, WORD code, LONG pos) {
  // Only these two codes carry a position, cut to its low 16 bits; for the others the parent has
  // to ask with TBM_GETPOS.
  bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  NotifyScroll(bar, IsVertical(bar) ? WM_VSCROLL : WM_HSCROLL, code,
               withPos ? static_cast<WORD>(pos) : 0);
}

void MoveTo(HWND bar, TrackbarState& s, LONG pos) {
  // std::clamp needs a lower bound that does not exceed the upper one. With min 50 and max 20, as
  // can happen between TBM_SETRANGEMIN and TBM_SETRANGEMAX, the position becomes 50.
  pos = std::clamp(pos, s.min, std::max(s.min, s.max));
  if (pos != s.pos) {
    s.pos = pos;
    InvalidateRect(bar, nullptr, FALSE);
  }
}

void Page(HWND bar, TrackbarState& s, int direction) {
  MoveTo(bar, s, s.pos + direction * s.page);
  Notify(bar, direction < 0 ? TB_PAGEUP : TB_PAGEDOWN, s.pos);
}

// Whether the pointer is still beyond the thumb in the paging direction.
bool PointerBeyondThumb(HWND bar, const TrackbarState& s) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(bar, &p);
  Geometry g = GeometryOf(bar, s);
  LONG at = IsVertical(bar) ? p.y : p.x;
  LONG lead = IsVertical(bar) ? g.thumb.top : g.thumb.left;
  LONG tail = IsVertical(bar) ? g.thumb.bottom : g.thumb.right;
  return s.paging < 0 ? at < lead : at >= tail;
}

void Paint(HWND bar, const TrackbarState& s) {
  ControlLook look = LookOf(bar);
  Geometry g = GeometryOf(bar, s);
  bool vertical = IsVertical(bar);
  ControlPaint paint(bar);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  FillPixels(dc, look.client, SystemPixel(COLOR_BTNFACE));
  RECT channel = g.channel;
  SunkenEdge(dc, channel);
  FillPixels(dc, channel, SystemPixel(look.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (!(look.style & TBS_NOTICKS)) {
    std::vector<LONG> marks{s.min, s.max};
    marks.insert(marks.end(), s.tics.begin(), s.tics.end());
    // The frequency must be positive or the loop would not advance. A range of 0 to 10 by 3 adds
    // 3, 6 and 9, the ends being in the list already.
    if ((look.style & TBS_AUTOTICKS) && s.tic_frequency > 0) {
      for (LONG v = s.min + s.tic_frequency; v < s.max; v += s.tic_frequency) marks.push_back(v);
    }
    LONG range = s.max - s.min;
    for (LONG v : marks) {
      // A mark stored earlier can fall outside once the range has been narrowed.
      if (v < s.min || v > s.max) continue;
      // Half the thumb's length is added so that a mark lines up with the middle of the thumb at
      // that value.
      LONG at = kMargin + kThumbLength / 2 +
                (range > 0 ? static_cast<LONG>(int64_t{v - s.min} * g.usable / range) : 0);
      RECT tick = vertical ? RECT{g.thumb.right + 2, at, g.thumb.right + 5, at + 1}
                           : RECT{at, g.thumb.bottom + 2, at + 1, g.thumb.bottom + 5};
      FillPixels(dc, tick, SystemPixel(COLOR_BTNTEXT));
    }
  }
  RECT thumb = g.thumb;
  FillPixels(dc, thumb, SystemPixel(COLOR_BTNFACE));
  RaisedEdge(dc, thumb);
  if (look.focused) FocusRectangle(dc, look.client);
}

}  // namespace

LRESULT TrackbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<TrackbarState>(bar);
  if (!state) return 0;
  TrackbarState& s = *state;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TBM_GETPOS:
      return s.pos;
    case TBM_SETPOS:
      MoveTo(bar, s, static_cast<LONG>(lParam));
      return 0;
    case TBM_SETRANGE:
      s.min = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
      s.max = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
      // A page becomes a fifth of the range but at least 1: 0 to 100 gives 20, 0 to 3 gives 1.
      s.page = std::max<LONG>(1, (s.max - s.min) / 5);
      MoveTo(bar, s, s.pos);
      // The thumb and the marks shift with the range even when the position stays the same, a case
      // in which MoveTo does not repaint.
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case TBM_SETRANGEMIN:
      s.min = static_cast<LONG>(lParam);
      MoveTo(bar, s, s.pos);
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case TBM_SETRANGEMAX:
      s.max = static_cast<LONG>(lParam);
      MoveTo(bar, s, s.pos);
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case TBM_GETRANGEMIN:
      return s.min;
    case TBM_GETRANGEMAX:
      return s.max;
    case TBM_SETTIC: {
      auto v = static_cast<LONG>(lParam);
      if (v < s.min || v > s.max) return FALSE;
      s.tics.push_back(v);
      InvalidateRect(bar, nullptr, FALSE);
      return TRUE;
    }
    case TBM_GETTIC:
      return wParam < s.tics.size() ? s.tics[wParam] : -1;
    case TBM_CLEARTICS:
      s.tics.clear();
      if (wParam) InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case TBM_GETNUMTICS:
      return (GetWindowLongPtrA(bar, GWL_STYLE) & TBS_NOTICKS)
                 ? 0
                 : static_cast<LRESULT>(s.tics.size() + 2);
    case TBM_SETTICFREQ:
      s.tic_frequency = static_cast<LONG>(wParam);
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case TBM_SETPAGESIZE: {
      LONG old = s.page;
      s.page = static_cast<LONG>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s.page;
    case TBM_SETLINESIZE: {
      LONG old = s.line;
      s.line = static_cast<LONG>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s.line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
      if (lParam) {
        Geometry g = GeometryOf(bar, s);
        *reinterpret_cast<RECT*>(lParam) = message == TBM_GETTHUMBRECT ? g.thumb : g.channel;
      }
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      LONG target;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
          code = TB_LINEUP;
          target = s.pos - s.line;
          break;
        case VK_RIGHT:
        case VK_DOWN:
          code = TB_LINEDOWN;
          target = s.pos + s.line;
          break;
        case VK_PRIOR:
          code = TB_PAGEUP;
          target = s.pos - s.page;
          break;
        case VK_NEXT:
          code = TB_PAGEDOWN;
          target = s.pos + s.page;
          break;
        case VK_HOME:
          code = TB_TOP;
          target = s.min;
          break;
        case VK_END:
          code = TB_BOTTOM;
          target = s.max;
          break;
        default:
          return 0;
      }
      MoveTo(bar, s, target);
      Notify(bar, code, s.pos);
      return 0;
    }
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          Notify(bar, TB_ENDTRACK, s.pos);
          break;
        default:
          break;
      }
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(bar);
      Geometry g = GeometryOf(bar, s);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      SetCapture(bar);
      if (PtInRect(&g.thumb, p)) {
        s.dragging = true;
        s.drag_offset = IsVertical(bar) ? p.y - g.thumb.top : p.x - g.thumb.left;
        return 0;
      }
      LONG at = IsVertical(bar) ? p.y : p.x;
      s.paging = at < (IsVertical(bar) ? g.thumb.top : g.thumb.left) ? -1 : 1;
      Page(bar, s, s.paging);
      // The press has already paged once; the next step comes after 400 ms and the timer branch
      // then shortens the interval to 100 ms.
      SetTimer(bar, kRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && s.paging) {
        SetTimer(bar, kRepeatTimer, 100, nullptr);
        // Paging pauses once the thumb reaches the pointer, but the timer keeps running, so it
        // resumes if the pointer moves farther on.
        if (PointerBeyondThumb(bar, s)) Page(bar, s, s.paging);
      }
      return 0;
    case WM_MOUSEMOVE: {
      if (!s.dragging) return 0;
      Geometry g = GeometryOf(bar, s);
      // Where the thumb's leading edge would be, in pixels from the start of its travel; negative
      // before that start.
      int at =
          (IsVertical(bar) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - s.drag_offset - kMargin;
      LONG range = s.max - s.min;
      LONG pos = s.min;
      // Without travel there is nothing to divide by, and the position falls back to min. Adding
      // half of usable rounds to the nearest step: with 173 pixels and a range of 100, pixel 86
      // gives (8600 + 86) / 173 = 50, the position GeometryOf drew there, while plain division
      // would give 49.
      if (g.usable > 0) {
        // The nearest position to where the thumb was dragged.
        pos = s.min +
              static_cast<LONG>((int64_t{at} * range + (at >= 0 ? g.usable / 2 : -g.usable / 2)) /
                                g.usable);
      }
      LONG before = s.pos;
      MoveTo(bar, s, pos);
      if (s.pos != before) Notify(bar, TB_THUMBTRACK, s.pos);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s.dragging) {
        s.dragging = false;
        ReleaseCapture();
        Notify(bar, TB_THUMBPOSITION, s.pos);
        Notify(bar, TB_ENDTRACK, s.pos);
      } else if (s.paging) {
        s.paging = 0;
        KillTimer(bar, kRepeatTimer);
        ReleaseCapture();
        Notify(bar, TB_ENDTRACK, s.pos);
      }
      return 0;
    // Losing the capture to another window ends the drag or the paging without a TB_ENDTRACK
    // notice.
    case WM_CAPTURECHANGED:
      if (s.paging) KillTimer(bar, kRepeatTimer);
      s.dragging = false;
      s.paging = 0;
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(bar, s);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only add flicker.
      return 1;
    default:
      return DefWindowProcA(bar, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
