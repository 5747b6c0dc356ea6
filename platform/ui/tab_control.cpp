/*
 * Runs a strip of tabs above a page frame and turns clicks and arrow keys into selection changes.
 * TabProc fetches the window's state and hands it to Layout, Paint or Choose. The tab rectangles
 * derive from the titles and the font, so Layout has to follow a change to either. A user's choice
 * goes through Choose, which asks the parent first and tells it afterwards; kTabSetCurSel moves
 * the selection without notifying.
 */
#include "platform/ui/tab_control.h"

#include <string>
#include <vector>

#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// After Layout, rects[i] belongs to titles[i]. The selection starts at 0, so the first tab added
// is current at once.
struct TabState {
  std::vector<std::string> titles;
  std::vector<RECT> rects;
  int selected = 0;
};

// Places the tabs side by side from x = 2, each 12 pixels wider than its text: widths of 30 and 40
// give 2 to 44 and 44 to 96.
void Layout(HWND tabs, TabState& s) {
  LOGFONTA font = LookOf(tabs).font;
  s.rects.clear();
  LONG x = 2;
  GdiGuard guard(GdiLock());
  for (const std::string& title : s.titles) {
    LONG w = MeasureText(font, title, true).cx + 12;
    s.rects.push_back(RECT{x, 2, x + w, kTabHeight});
    x += w;
  }
}

// The header lives on the stack, so the parent may use it only during the call. True means a
// nonzero answer.
bool Notify(HWND tabs, UINT code) {
  NMHDR hdr{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), code};
  return SendMessageA(GetParent(tabs), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) != 0;
}

void Paint(HWND tabs, const TabState& s) {
  ControlLook look = LookOf(tabs);
  ControlPaint paint(tabs);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  FillPixels(dc, look.client, SystemPixel(COLOR_BTNFACE));
  RECT page{0, kTabHeight, look.client.right, look.client.bottom};
  Ring(dc, page, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
  RECT inner{page.left + 1, page.top + 1, page.right - 1, page.bottom - 1};
  Ring(dc, inner, COLOR_BTNFACE, COLOR_BTNSHADOW);
  dc.back_mode = TRANSPARENT;
  for (size_t i = 0; i < s.rects.size(); ++i) {
    RECT r = s.rects[i];
    bool current = static_cast<int>(i) == s.selected;
    // The current tab grows over its surroundings: {44, 2, 96, 20} becomes {42, 0, 98, 21}. The
    // extra bottom row covers the page's first row, so tab and page look joined.
    if (current) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    // The face goes first because the shadow column lies inside it. The edge lines stop short of
    // the top corners, which makes them look rounded.
    FillPixels(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom}, SystemPixel(COLOR_BTNFACE));
    FillPixels(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, SystemPixel(COLOR_BTNHIGHLIGHT));
    FillPixels(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1},
               SystemPixel(COLOR_BTNHIGHLIGHT));
    FillPixels(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom},
               SystemPixel(COLOR_BTNSHADOW));
    FillPixels(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, SystemPixel(COLOR_3DDKSHADOW));
    RECT text = r;
    LayoutText(dc, look.font, s.titles[i], &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
               GetSysColor(COLOR_BTNTEXT));
    if (current && look.focused) {
      FocusRectangle(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
    }
  }
}

void Choose(HWND tabs, TabState& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.titles.size()) || index == s.selected) return;
  if (Notify(tabs, kTabSelChanging)) return;  // the sheet refused to leave the page
  // Set between the two notifications: a parent asking for the selection gets the old tab during
  // the first and the new one during the second.
  s.selected = index;
  InvalidateRect(tabs, nullptr, TRUE);
  Notify(tabs, kTabSelChange);
}

}  // namespace

LRESULT TabProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<TabState>(tabs);
  if (!state) return 0;
  TabState& s = *state;
  switch (message) {
    case kTabAddItem: {
      const char* title = reinterpret_cast<const char*>(lParam);
      s.titles.emplace_back(title ? title : "");
      Layout(tabs, s);
      InvalidateRect(tabs, nullptr, TRUE);
      return static_cast<LRESULT>(s.titles.size() - 1);
    }
    case kTabGetCount:
      return static_cast<LRESULT>(s.titles.size());
    case kTabGetCurSel:
      return s.selected;
    case kTabSetCurSel: {
      int old = s.selected;
      // WPARAM is unsigned, so -1 is too large and is ignored like any index past the end; the old
      // selection is returned either way.
      if (wParam < s.titles.size()) s.selected = static_cast<int>(wParam);
      InvalidateRect(tabs, nullptr, TRUE);
      return old;
    }
    case WM_SETFONT: {
      // The default handling comes first because Layout measures with the font that LookOf
      // reports.
      DefWindowProcA(tabs, message, wParam, lParam);
      Layout(tabs, s);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrows for its own navigation and the key handling
      // below would not see them.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (size_t i = 0; i < s.rects.size(); ++i) {
        if (PtInRect(&s.rects[i], p)) Choose(tabs, s, static_cast<int>(i));
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT) Choose(tabs, s, s.selected - 1);
      if (wParam == VK_RIGHT) Choose(tabs, s, s.selected + 1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(tabs, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(tabs, s);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, since Paint fills the whole client area itself.
      return 1;
    default:
      return DefWindowProcA(tabs, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
