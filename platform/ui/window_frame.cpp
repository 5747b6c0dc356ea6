/*
 * Works out how much of a window its border and caption take, and paints them. The close box, the
 * caption bar and the client area in window_manager.cpp all take their sizes from FrameInsetsFor,
 * so the rings painted in DrawFrame have to stay in step with it. Painting takes two steps:
 * FrameLookLocked gathers what is needed under the window lock, then DrawFrame works from that
 * alone.
 */
#include "platform/ui/window_frame.h"

#include "platform/ui/classic_look.h"
#include "platform/ui/raster.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {
constexpr int kCaption = 18;  // the bar; a line of face colour follows it
}

// The outer borders exclude one another, thickest first, while the edge styles add to them. A
// sizing frame with a caption and a client edge gives 4 + 2 = 6 on each side and 6 + 19 = 25 on
// top.
FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle) {
  int border = 0;
  if (style & WS_THICKFRAME) {
    border = 4;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    border = 3;
  } else if (style & WS_BORDER) {
    border = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  if (exStyle & WS_EX_STATICEDGE) border += 1;
  FrameInsets in{border, border, border, border, 0};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits have to be set; either alone is
  // just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    in.caption = (exStyle & WS_EX_TOOLWINDOW) ? 16 : kCaption + 1;
    in.top += in.caption;
  }
  return in;
}

RECT CloseBoxLocked(const Window& window) {
  FrameInsets in = FrameInsetsFor(window.style, window.ex_style);
  if (!in.caption || !(window.style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
  // The client and static edges lie below the caption, inside the outer border, so their share is
  // taken off again. With a sizing frame 200 wide, the box is {178, 6, 194, 20}.
  int outer = in.left - ((window.ex_style & WS_EX_CLIENTEDGE) ? 2 : 0) -
              ((window.ex_style & WS_EX_STATICEDGE) ? 1 : 0);
  LONG right = window.rect.right - window.rect.left - outer - 2;
  LONG top = outer + 2;
  return RECT{right - 16, top, right, top + in.caption - 5};
}

FrameLook FrameLookLocked(Window& window, bool active) {
  FrameLook look;
  WindowPtr self = FindLocked(window.handle);
  WindowPtr top = RootLocked(self);
  if (!self || !top || !top->surface) return look;
  look.window = self;
  look.target = top->surface;
  look.origin = WindowOriginInRootLocked(window);
  look.clip = VisibleInRootLocked(window, true);
  look.width = window.rect.right - window.rect.left;
  look.height = window.rect.bottom - window.rect.top;
  look.style = window.style;
  look.ex_style = window.ex_style;
  window.frame_text.assign(window.text);
  look.caption = window.frame_text;
  look.close_box = CloseBoxLocked(window);
  look.active = active;
  top->needs_present = true;
  return look;
}

void DrawFrame(const FrameLook& look) {
  if (!look.target) return;
  GdiGuard guard(GdiLock());
  DeviceContext dc;
  dc.target = look.target;
  dc.origin = look.origin;
  dc.clip = look.clip;
  const bool active = look.active;
  RECT r{0, 0, look.width, look.height};
  const DWORD style = look.style;
  const DWORD ex = look.ex_style;
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    WindowEdge(dc, r);
    // Two rings or one: the same one-pixel difference as between 4 and 3 in FrameInsetsFor.
    int rest = (style & WS_THICKFRAME) ? 2 : 1;
    for (int i = 0; i < rest; ++i) {
      Ring(dc, r, COLOR_BTNFACE, COLOR_BTNFACE);
      r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
  } else if (style & WS_BORDER) {
    Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  FrameInsets in = FrameInsetsFor(style, ex);
  if (in.caption) {
    RECT bar{r.left, r.top, r.right, r.top + in.caption - 1};
    FillPixels(dc, bar, SystemPixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    FillPixels(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1}, SystemPixel(COLOR_BTNFACE));
    LOGFONTA font = DefaultGuiFont();
    font.lfWeight = FW_BOLD;
    dc.back_mode = TRANSPARENT;
    RECT text{bar.left + 3, bar.top, bar.right - 20, bar.bottom};
    LayoutText(dc, font, look.caption, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
               GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const RECT box = look.close_box;
    if (box.right > box.left) {
      FillPixels(dc, box, SystemPixel(COLOR_BTNFACE));
      RECT edge = box;
      RaisedEdge(dc, edge);
      // The cross is two strokes of two-pixel runs, 8 wide and 7 high, which meet in the row where
      // i is 3.
      LONG cx = (box.left + box.right) / 2 - 4;
      LONG cy = (box.top + box.bottom) / 2 - 4;
      for (int i = 0; i < 7; ++i) {
        FillPixels(dc, RECT{cx + i, cy + i, cx + i + 2, cy + i + 1}, 0);
        FillPixels(dc, RECT{cx + 6 - i, cy + i, cx + 8 - i, cy + i + 1}, 0);
      }
    }
    // The inner edges go round the client area only, so they start below the caption.
    r.top += in.caption;
  }
  if (ex & WS_EX_CLIENTEDGE) SunkenEdge(dc, r);
  if (ex & WS_EX_STATICEDGE) {
    Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  }
}

}  // namespace lumo::ui
