// Push buttons (default, with icons, the pushed state), radio buttons, check boxes and group
// boxes.
#include <strings.h>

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

// `tracking` and `pushed` are separate because dragging off a held button releases its look but
// not the press: moving back pushes it in again.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // BM_SETSTATE, or the mouse or space bar holding it down
  bool tracking = false;  // the left button went down on it
  bool space_down = false;
  // Borrowed: BM_SETIMAGE hands the previous handle back to its caller, and nothing here destroys
  // one.
  HICON icon = nullptr;
};

// The button types are numbers within the masked bits, not flags, so they must be compared whole
// and never tested bit by bit.
DWORD Kind(DWORD style) { return style & BS_TYPEMASK; }
bool IsPush(DWORD style) { return Kind(style) == BS_PUSHBUTTON || Kind(style) == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD style) {
  return Kind(style) == BS_RADIOBUTTON || Kind(style) == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD style) { return Kind(style) == BS_CHECKBOX || Kind(style) == BS_AUTOCHECKBOX; }

DWORD StyleOf(HWND button) { return static_cast<DWORD>(GetWindowLongPtrA(button, GWL_STYLE)); }

// An automatic radio button unchecks the others of its group.
void CheckInGroup(HWND button) {
  HWND parent = GetParent(button);
  HWND h = button;
  // The walk wraps round the group and normally ends back at `button`; the limit stops it if the
  // window list never leads back.
  for (int guard = 0; guard < 256; ++guard) {
    h = GetNextDlgGroupItem(parent, h, FALSE);
    if (!h || h == button) break;
    if (Kind(StyleOf(h)) == BS_AUTORADIOBUTTON) SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
}

// The automatic types change their check before the parent hears BN_CLICKED, so its handler reads
// the new state. Plain check boxes and radio buttons are left for the parent to set.
void Click(HWND button) {
  DWORD style = StyleOf(button);
  auto state = ControlState<ButtonState>(button);
  if (Kind(style) == BS_AUTOCHECKBOX) {
    SendMessageA(button, BM_SETCHECK, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (Kind(style) == BS_AUTORADIOBUTTON) {
    CheckInGroup(button);
  }
  NotifyParent(button, BN_CLICKED);
}

void SetPushed(HWND button, bool pushed) {
  auto state = ControlState<ButtonState>(button);
  // Mouse moves during a press call this repeatedly; without the test each would cause a repaint.
  if (state->pushed == pushed) return;
  state->pushed = pushed;
  InvalidateRect(button, nullptr, FALSE);
}

void DrawLabel(DeviceContext& dc, const ControlLook& look, RECT r, UINT format) {
  dc.back_mode = TRANSPARENT;
  if (!look.enabled) {
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the grey text
    // over it. The transparent mode keeps the second pass from wiping out the first.
    RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    LayoutText(dc, look.font, look.text, &shadow, format, GetSysColor(COLOR_BTNHIGHLIGHT));
    LayoutText(dc, look.font, look.text, &r, format, GetSysColor(COLOR_GRAYTEXT));
  } else {
    LayoutText(dc, look.font, look.text, &r, format, GetSysColor(COLOR_BTNTEXT));
  }
}

void PaintPush(DeviceContext& dc, const ControlLook& look, const ButtonState& state) {
  RECT r = look.client;
  FillPixels(dc, r, SystemPixel(COLOR_BTNFACE));
  // The default button spends its outer pixel on a dark ring, and the edge is drawn inside it.
  if (Kind(look.style) == BS_DEFPUSHBUTTON) {
    Ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  int shift = 0;
  if (state.pushed) {
    Ring(dc, r, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Ring(dc, inner, COLOR_BTNSHADOW, COLOR_3DLIGHT);
    r = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    shift = 1;
  } else {
    RaisedEdge(dc, r);
  }
  const IconImage* icon = state.icon ? IconImageOf(state.icon) : nullptr;
  if (icon) {
    // Centred on the whole client area, so the default ring does not move the icon. In a 75-pixel
    // button a 16-pixel icon starts at 29, or at 30 while pushed.
    int x = (look.client.left + look.client.right - icon->width) / 2 + shift;
    int y = (look.client.top + look.client.bottom - icon->height) / 2 + shift;
    DrawIconImage(dc, *icon, x, y, icon->width, icon->height, !look.enabled);
  } else {
    RECT text{r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
    DrawLabel(dc, look, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (look.focused) FocusRectangle(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void PaintRadioDot(DeviceContext& dc, RECT box, bool checked, bool enabled) {
  // A 12-pixel circle: shadow above-left, highlight below-right, a white well and a dot.
  int size = 12;
  // The centre is 5.5, between pixels, as the size is even. Distances stay squared to avoid a
  // root: pixel (0, 0) gives 60.5, beyond 6.1 * 6.1 = 37.21, and keeps the background, while (5,
  // 5) gives 0.5 and belongs to the dot.
  double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double dx = x - c;
      double dy = y - c;
      double d = dx * dx + dy * dy;
      int colour = -1;
      bool upperLeft = dx + dy < 0;
      if (d <= 4.2 * 4.2) {
        colour = enabled ? COLOR_WINDOW : COLOR_BTNFACE;
        if (checked && d <= 1.9 * 1.9) colour = COLOR_WINDOWTEXT;
      } else if (d <= 5.1 * 5.1) {
        colour = upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
      } else if (d <= 6.1 * 6.1) {
        colour = upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
      }
      if (colour >= 0) {
        FillPixels(dc, RECT{box.left + x, box.top + y, box.left + x + 1, box.top + y + 1},
                   SystemPixel(colour));
      }
    }
  }
}

void PaintCheckOrRadio(DeviceContext& dc, const ControlLook& look, const ButtonState& state) {
  RECT r = look.client;
  FillPixels(dc, r, SystemPixel(COLOR_BTNFACE));
  int size = IsRadio(look.style) ? 12 : 13;
  LONG top = (r.top + r.bottom - size) / 2;
  RECT box{r.left, top, r.left + size, top + size};
  if (IsRadio(look.style)) {
    PaintRadioDot(dc, box, state.check == BST_CHECKED, look.enabled);
  } else {
    RECT inner = box;
    SunkenEdge(dc, inner);
    // The well turns to the face colour while the box is held down or disabled.
    FillPixels(dc, inner,
               SystemPixel(look.enabled && !state.pushed ? COLOR_WINDOW : COLOR_BTNFACE));
    if (state.check == BST_CHECKED) CheckMark(dc, inner, SystemPixel(COLOR_WINDOWTEXT));
  }
  RECT text{r.left + size + 4, r.top, r.right, r.bottom};
  DrawLabel(dc, look, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (look.focused && !look.text.empty()) {
    // Measuring rewrites the rectangle, so it works on a copy. The height then centres the focus
    // frame: in a client 20 high, text 13 high starts at 3 and the frame runs from 2 to 17.
    RECT extent = text;
    LayoutText(dc, look.font, look.text, &extent, DT_CALCRECT | DT_SINGLELINE, 0);
    LONG h = extent.bottom - extent.top;
    LONG y = (r.top + r.bottom - h) / 2;
    FocusRectangle(dc, RECT{text.left - 1, y - 1, extent.right + 1, y + h + 1});
  }
}

void PaintGroup(DeviceContext& dc, const ControlLook& look) {
  RECT r = look.client;
  RECT extent{0, 0, 0, 0};
  LayoutText(dc, look.font, look.text, &extent, DT_CALCRECT | DT_SINGLELINE, 0);
  // The frame's top line runs through the middle of the caption's height.
  LONG half = (extent.bottom - extent.top) / 2;
  RECT frame{r.left, r.top + half, r.right, r.bottom};
  Ring(dc, frame, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
  // Shares its right and bottom with the shadow frame, so the highlight covers the shadow there
  // and lies just inside it at the left and top, which gives the etched line.
  RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
  Ring(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
  if (!look.text.empty()) {
    // Clears a gap in the frame line with two spare pixels on either side: a caption 40 wide
    // clears 8 to 52 and is drawn from 10.
    RECT text{r.left + 8, r.top, r.left + 8 + (extent.right - extent.left) + 4,
              r.top + (extent.bottom - extent.top)};
    FillPixels(dc, text, SystemPixel(COLOR_BTNFACE));
    text.left += 2;
    DrawLabel(dc, look, text, DT_LEFT | DT_SINGLELINE);
  }
}

void Paint(HWND button) {
  ControlLook look = LookOf(button);
  auto state = ControlState<ButtonState>(button);
  ControlPaint paint(button);
  if (!paint.dc() || !state) return;
  GdiGuard guard(GdiLock());
  if (IsPush(look.style)) {
    PaintPush(*paint.dc(), look, *state);
  } else if (Kind(look.style) == BS_GROUPBOX) {
    PaintGroup(*paint.dc(), look);
  } else {
    PaintCheckOrRadio(*paint.dc(), look, *state);
  }
}

bool Inside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  // The coordinates are signed: with the mouse captured, the pointer can be left of or above the
  // button, and an unsigned reading would turn -3 into 65533.
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&client, p);
}

}  // namespace

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<ButtonState>(button);
  if (!state) return 0;
  DWORD style = StyleOf(button);
  switch (message) {
    case WM_GETDLGCODE:
      if (IsPush(style)) {
        return DLGC_BUTTON |
               (Kind(style) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      }
      if (IsRadio(style)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (Kind(style) == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return state->check;
    case BM_SETCHECK:
      if (IsCheck(style) || IsRadio(style)) {
        // There is no third state: any value but BST_CHECKED unchecks.
        UINT check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
        if (state->check != check) {
          state->check = check;
          InvalidateRect(button, nullptr, FALSE);
        }
        // A checked radio button takes the Tab stop of its group.
        if (IsRadio(style) && check == BST_CHECKED) {
          // Done even when the check did not change, so the style is brought into line with it.
          SetWindowLongPtrA(button, GWL_STYLE, static_cast<LONG_PTR>(style | WS_TABSTOP));
        } else if (IsRadio(style)) {
          SetWindowLongPtrA(button, GWL_STYLE, static_cast<LONG_PTR>(style & ~WS_TABSTOP));
        }
      }
      return 0;
    case BM_GETSTATE:
      return state->check | (state->pushed ? BST_PUSHED : 0) |
             (GetFocus() == button ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(button, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the type bits alone; the other style bits, such as WS_TABSTOP, survive.
      SetWindowLongPtrA(button, GWL_STYLE,
                        static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (lParam) InvalidateRect(button, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(button) && Kind(style) != BS_GROUPBOX) Click(button);
      return 0;
    case BM_SETIMAGE: {
      if (wParam != IMAGE_ICON) return 0;
      HICON old = state->icon;
      state->icon = reinterpret_cast<HICON>(lParam);
      InvalidateRect(button, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon) : 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as an ordinary press, so fast clicking loses none.
    case WM_LBUTTONDBLCLK:
      if (Kind(style) == BS_GROUPBOX) return 0;
      state->tracking = true;
      SetCapture(button);
      SetFocus(button);
      SetPushed(button, true);
      return 0;
    case WM_MOUSEMOVE:
      if (state->tracking) SetPushed(button, Inside(button, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!state->tracking) return 0;
      // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for a
      // cancelled press. Click comes last, as the parent's handler can run any code and should
      // find the press finished.
      state->tracking = false;
      bool inside = Inside(button, lParam);
      SetPushed(button, false);
      ReleaseCapture();
      if (inside) Click(button);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken away in mid-press cancels it without a click.
      if (state->tracking) {
        state->tracking = false;
        SetPushed(button, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && Kind(style) != BS_GROUPBOX) {
        state->space_down = true;
        // Key repeat sends this again and again while the bar is held; SetPushed ignores the
        // repeats.
        SetPushed(button, true);
      }
      return 0;
    case WM_KEYUP:
      // A space bar released here but pressed down elsewhere does not click.
      if (wParam == VK_SPACE && state->space_down) {
        state->space_down = false;
        SetPushed(button, false);
        Click(button);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Losing the focus drops a held space bar, so its later release cannot click.
      if (message == WM_KILLFOCUS && state->space_down) {
        state->space_down = false;
        SetPushed(button, false);
      }
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure must store the new text first, or the repaint could show the old
      // one.
      LRESULT r = DefWindowProcA(button, message, wParam, lParam);
      InvalidateRect(button, nullptr, FALSE);
      return r;
    }
    case WM_PAINT:
      Paint(button);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased to avoid flicker: the push, check and radio painters fill
      // the client area themselves, and a group box leaves its inside alone.
      return 1;
    default:
      return DefWindowProcA(button, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
