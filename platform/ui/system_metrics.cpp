// Screen metrics, the classic system colours and rectangle arithmetic.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/display.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {
namespace {

// A width of zero means no size has been set. WindowLock guards both values.
int g_screen_width = 0;
int g_screen_height = 0;

// The caller holds WindowLock. A size from SetScreenSize wins, then the backend's answer, then
// LUMO_SCREEN, then 1024 by 768.
void ScreenSizeLocked(int* width, int* height) {
  if (g_screen_width > 0) {
    *width = g_screen_width;
    *height = g_screen_height;
    return;
  }
  if (Backend().ScreenSize(width, height)) return;
  *width = 1024;
  *height = 768;
  if (const char* s = getenv("LUMO_SCREEN")) {
    int w = 0;
    int h = 0;
    // Both numbers must parse and be positive: "1280x720" is taken, while "1280" or "0x720" leaves
    // 1024 by 768.
    if (sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      *width = w;
      *height = h;
    }
  }
}

}  // namespace

// Negative values become zero, and a zero width withdraws the override, whatever the height.
void SetScreenSize(int width, int height) {
  Lock lock(WindowLock());
  g_screen_width = std::max(width, 0);
  g_screen_height = std::max(height, 0);
}

}  // namespace lumo::ui

using namespace lumo::ui;

int GetSystemMetrics(int index) {
  EnsureInitialised();
  int width;
  int height;
  {
    Lock lock(WindowLock());
    ScreenSizeLocked(&width, &height);
  }
  switch (index) {
    case SM_CXSCREEN:
      return width;
    case SM_CYSCREEN:
      return height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

// The index is the position in the table, so the entries must stay in the order of the COLOR_
// constants: COLOR_BTNFACE is 15 and yields RGB(192, 192, 192).
DWORD GetSysColor(int index) {
  // The Windows Standard scheme.
  static const COLORREF kColours[] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
      RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),
      RGB(255, 255, 225)};
  // The 25 entries take indices 0 to 24. Anything else gives 0, which a caller cannot tell from
  // black.
  if (index < 0 || index >= static_cast<int>(sizeof kColours / sizeof kColours[0])) return 0;
  return kColours[index];
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

// Null counts as empty, and so does a rectangle whose edges are reversed.
BOOL IsRectEmpty(const RECT* rect) {
  return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

// Left and top edges are inside, right and bottom outside: from 2 to 44, x = 43 hits and x = 44
// misses.
BOOL PtInRect(const RECT* rect, POINT p) {
  return (rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom)
             ? TRUE
             : FALSE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Both sides move, so the width changes by twice dx. Negative values can reverse the edges: 10 to
// 20 with dx = -6 becomes 16 to 14, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b. Rectangles that merely
  // touch count as not intersecting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty input is left out; otherwise a zero rectangle would stretch the union to the origin.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return IsRectEmpty(out) ? FALSE : TRUE;
}

// Compares coordinates, so two empty rectangles at different places differ. Two null pointers do
// not count as equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return (a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
          a->bottom == b->bottom)
             ? TRUE
             : FALSE;
}
