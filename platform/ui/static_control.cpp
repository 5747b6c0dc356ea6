// Static texts (left, centred, right) and icons.
#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/icon_image.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Holds only the handle that SS_ICON draws; replacing it does not destroy the old icon.
struct StaticState {
  HICON icon = nullptr;
};

// Repaints the whole client area: background first, then the icon or the text. The GDI lock is
// taken after ControlPaint is built and so is released before ControlPaint is destroyed.
void Paint(HWND control) {
  ControlLook look = LookOf(control);
  auto state = ControlState<StaticState>(control);
  ControlPaint paint(control);
  if (!paint.dc() || !state) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  FillPixels(dc, look.client, SystemPixel(COLOR_BTNFACE));
  // These style bits hold one type value, not separate flags, so the type is masked out and
  // compared for equality.
  DWORD type = look.style & SS_TYPEMASK;
  if (type == SS_ICON) {
    if (const IconImage* icon = IconImageOf(state->icon)) {
      DrawIconImage(dc, *icon, 0, 0, icon->width, icon->height, false);
    }
    return;
  }
  UINT format = (look.style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  if (type == SS_CENTER) {
    format |= DT_CENTER | DT_WORDBREAK;
  } else if (type == SS_RIGHT) {
    format |= DT_RIGHT | DT_WORDBREAK;
  } else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
    format |= DT_SINGLELINE;
  } else {
    // SS_LEFT and types not named above wrap at the left edge.
    format |= DT_WORDBREAK;
  }
  dc.back_mode = TRANSPARENT;
  RECT r = look.client;
  LayoutText(dc, look.font, look.text, &r, format,
             GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

}  // namespace

LRESULT StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<StaticState>(control);
  if (!state) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      HICON old = state->icon;
      state->icon = reinterpret_cast<HICON>(wParam);
      InvalidateRect(control, nullptr, TRUE);
      // The old handle goes back to the sender, who decides what becomes of it.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state->icon);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongPtrA(control, GWL_STYLE) & SS_NOTIFY) NotifyParent(control, 0);
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handler runs first, so the repaint sees the new text or enabled state. Only
      // WM_SETTEXT passes its result on; WM_ENABLE answers 0.
      LRESULT r = DefWindowProcA(control, message, wParam, lParam);
      InvalidateRect(control, nullptr, TRUE);
      return message == WM_SETTEXT ? r : 0;
    }
    case WM_PAINT:
      Paint(control);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero says the background is taken care of: Paint fills it, which avoids a flash between
      // erasing and drawing.
      return 1;
    default:
      return DefWindowProcA(control, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
