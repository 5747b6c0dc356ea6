// Progress bars: a range, a position and blocks that fill the bar in proportion.
#include <algorithm>

#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"

namespace lumo::ui {
namespace {

// Keeps a range, position and step for each progress bar and draws them. ProgressProc fetches the
// control's state, and position changes go through SetPosition, which clamps the value and asks
// for a repaint only when it differs. WM_PAINT then redraws the whole bar from that state.
struct ProgressState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int step = 10;
};

int SetPosition(HWND bar, ProgressState& s, int pos) {
  int old = s.pos;
  // The upper bound is never below the lower, as std::clamp requires; with a reversed range the
  // position stays at min.
  s.pos = std::clamp(pos, s.min, std::max(s.min, s.max));
  if (s.pos != old) InvalidateRect(bar, nullptr, FALSE);
  return old;
}

void Paint(HWND bar, const ProgressState& s) {
  ControlLook look = LookOf(bar);
  ControlPaint paint(bar);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  RECT r = look.client;
  FillPixels(dc, r, SystemPixel(COLOR_BTNFACE));
  Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  int range = s.max - s.min;
  // Also prevents a division by zero below; the empty trough is already drawn.
  if (range <= 0 || inner.right <= inner.left) return;
  // Multiplied in 64 bits to avoid overflow. At 30 of 0 to 100, an inner width of 200 gives 60
  // filled pixels.
  LONG filled =
      inner.left + static_cast<LONG>(int64_t{s.pos - s.min} * (inner.right - inner.left) / range);
  if (look.style & PBS_SMOOTH) {
    FillPixels(dc, RECT{inner.left, inner.top, filled, inner.bottom}, SystemPixel(COLOR_HIGHLIGHT));
    return;
  }
  LONG block = std::max<LONG>(2, (inner.bottom - inner.top) * 2 / 3);
  // A block is drawn whole if it starts before `filled`: with blocks of 8 and gaps of 2, 25 filled
  // pixels give blocks at 0, 10 and 20, the last ending at 28.
  for (LONG x = inner.left; x < filled; x += block + 2) {
    FillPixels(dc, RECT{x, inner.top, std::min(x + block, inner.right), inner.bottom},
               SystemPixel(COLOR_HIGHLIGHT));
  }
}

}  // namespace

LRESULT ProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<ProgressState>(bar);
  if (!state) return 0;
  ProgressState& s = *state;
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(static_cast<WORD>(s.min), static_cast<WORD>(s.max));
      if (message == PBM_SETRANGE) {
        s.min = LOWORD(static_cast<uintptr_t>(lParam));
        s.max = HIWORD(static_cast<uintptr_t>(lParam));
      } else {
        s.min = static_cast<int>(wParam);
        s.max = static_cast<int>(lParam);
      }
      // Brings the old position inside the new range.
      SetPosition(bar, s, s.pos);
      // Needed even when the position is unchanged, since its share of the range may differ.
      InvalidateRect(bar, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) {
        auto* out = reinterpret_cast<int*>(lParam);
        out[0] = s.min;
        out[1] = s.max;
      }
      return wParam ? s.min : s.max;
    case PBM_SETPOS:
      return SetPosition(bar, s, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return SetPosition(bar, s, s.pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      int old = s.step;
      s.step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int next = s.pos + s.step;
      // Passing the end wraps by the excess: 95 plus 10 in 0 to 100 becomes 5.
      if (next > s.max) next = s.min + (next - s.max);
      return SetPosition(bar, s, next);
    }
    case PBM_GETPOS:
      return s.pos;
    case WM_PAINT:
      Paint(bar, s);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as done, because Paint fills the whole client area itself.
      return 1;
    default:
      return DefWindowProcA(bar, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
