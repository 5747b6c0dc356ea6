/*
 * Draws the bevelled look from plain pixel fills and inversions, in the system colours. Ring is
 * the building block: each edge function draws two rings and shrinks the caller's rectangle after
 * each, so the caller gets back the interior that is left to fill. The focus rectangle, check mark
 * and arrow stand apart and leave their rectangles unchanged.
 */
#include "platform/ui/classic_look.h"

#include "platform/ui/raster.h"
#include "platform/ui/window.h"

namespace lumo::ui {

uint32_t SystemPixel(int colourIndex) { return PixelOf(GetSysColor(colourIndex)); }

void Ring(DeviceContext& dc, const RECT& r, int topLeftColour, int bottomRightColour) {
  uint32_t tl = SystemPixel(topLeftColour);
  uint32_t br = SystemPixel(bottomRightColour);
  // The top and left runs stop one pixel short, so the top-right and bottom-left corners take the
  // bottom-right colour.
  FillPixels(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
  FillPixels(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  FillPixels(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  FillPixels(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

namespace {
void Shrink(RECT& r, int by) {
  r.left += by;
  r.top += by;
  r.right -= by;
  r.bottom -= by;
}
}  // namespace

void RaisedEdge(DeviceContext& dc, RECT& rect) {
  Ring(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
  Shrink(rect, 1);
  Ring(dc, rect, COLOR_3DLIGHT, COLOR_BTNSHADOW);
  Shrink(rect, 1);
}

void SunkenEdge(DeviceContext& dc, RECT& rect) {
  Ring(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  Shrink(rect, 1);
  Ring(dc, rect, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  Shrink(rect, 1);
}

void WindowEdge(DeviceContext& dc, RECT& rect) {
  Ring(dc, rect, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  Shrink(rect, 1);
  Ring(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  Shrink(rect, 1);
}

void FocusRectangle(DeviceContext& dc, const RECT& r) {
  for (LONG x = r.left; x < r.right; x += 2) {
    InvertPixels(dc, RECT{x, r.top, x + 1, r.top + 1});
    InvertPixels(dc, RECT{x, r.bottom - 1, x + 1, r.bottom});
  }
  // The columns skip the first and last rows, since a corner inverted twice would get its old
  // colour back.
  for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
    InvertPixels(dc, RECT{r.left, y, r.left + 1, y + 1});
    InvertPixels(dc, RECT{r.right - 1, y, r.right, y + 1});
  }
}

void CheckMark(DeviceContext& dc, const RECT& box, uint32_t pixel) {
  // Seven columns: down three, then up four, three pixels tall.
  static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
  // The mark is 7 by 7 pixels, as the largest drop is 4 and each run is 3 tall; a 13-pixel box
  // leaves 3 on each side.
  LONG x0 = box.left + (box.right - box.left - 7) / 2;
  LONG y0 = box.top + (box.bottom - box.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    FillPixels(dc, RECT{x0 + i, y0 + kDrop[i], x0 + i + 1, y0 + kDrop[i] + 3}, pixel);
  }
}

void DownArrow(DeviceContext& dc, const RECT& rect, uint32_t pixel) {
  LONG cx = (rect.left + rect.right) / 2;
  LONG cy = (rect.top + rect.bottom) / 2 - 2;
  // The rows narrow from 7 pixels to 5, 3 and 1, all centred on cx.
  for (int row = 0; row < 4; ++row) {
    FillPixels(dc, RECT{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1}, pixel);
  }
}

}  // namespace lumo::ui
