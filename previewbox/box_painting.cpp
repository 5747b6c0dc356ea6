/*
 * Draws the whole box in layers: the frame with its corner icons, then the picture or the idle
 * look inside it, and last the selection marks. The order matters, because later layers are drawn
 * over earlier ones and the marks lie on the picture. Positions come from the area, the selection
 * and fixed margins, and no drawing state is kept between paints.
 */
#include "previewbox/box_painting.h"

#include <cstring>

#include "previewbox/box_glyphs.h"

namespace lumo::previewbox {
namespace {

constexpr COLORREF kFrameGrey = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(127, 127, 127);
constexpr COLORREF kHighlight = RGB(255, 255, 255);

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// Light grey around the picture area and a sunken border one pixel outside it.
void PaintFrame(HDC dc, PreviewArea area) {
  const int pictureRight = kPictureLeft + area.width;
  const int pictureBottom = kPictureTop + area.height;
  const int boxRight = area.width + kBoxExtraWidth;
  const int boxBottom = area.height + kBoxExtraHeight;
  // Four bands around the picture area leave the area itself untouched, so a repaint does not
  // flash grey through the picture.
  HBRUSH grey = CreateSolidBrush(kFrameGrey);
  Fill(dc, 0, 0, boxRight, kPictureTop, grey);
  Fill(dc, 0, pictureBottom, boxRight, boxBottom, grey);
  Fill(dc, 0, kPictureTop, kPictureLeft, pictureBottom, grey);
  Fill(dc, pictureRight, kPictureTop, boxRight, pictureBottom, grey);
  DeleteObject(grey);

  HBRUSH shadow = CreateSolidBrush(kShadow);
  Fill(dc, kPictureLeft - 1, kPictureTop - 1, pictureRight, kPictureTop, shadow);
  Fill(dc, kPictureLeft - 1, kPictureTop, kPictureLeft, pictureBottom, shadow);
  DeleteObject(shadow);
  HBRUSH highlight = CreateSolidBrush(kHighlight);
  // FillRect leaves out the right and bottom edges, so the + 1 makes this column cover both
  // right-hand corner pixels; the bottom line therefore stops at pictureRight.
  Fill(dc, pictureRight, kPictureTop - 1, pictureRight + 1, pictureBottom + 1, highlight);
  Fill(dc, kPictureLeft - 1, pictureBottom, pictureRight, pictureBottom + 1, highlight);
  DeleteObject(highlight);

  const BoxGlyphs& g = Glyphs();
  DrawIcon(dc, 0, -12, g.top_left_corner);
  DrawIcon(dc, area.width + 27, -13, g.top_right_corner);
  DrawIcon(dc, -1, area.height + 15, g.bottom_left_corner);
}

// An empty area with the idle text centred in it, when the text fits.
void PaintIdle(HDC dc, PreviewArea area, const char* text) {
  Rectangle(dc, kPictureLeft, kPictureTop, kPictureLeft + area.width, kPictureTop + area.height);
  if (text == nullptr) return;
  const int length = static_cast<int>(std::strlen(text));
  SIZE extent{};
  // The 2 is the rectangle's one-pixel outline on both sides. With a width of 100 and a text 40
  // wide, the text starts (98 - 40) / 2 = 29 pixels inside the outline; a text wider than 98 is
  // left out.
  if (!GetTextExtentPoint32A(dc, text, length, &extent) || extent.cx > area.width - 2) return;
  TextOutA(dc, kPictureLeft + 1 + (area.width - 2 - extent.cx) / 2,
           kPictureTop + 1 + (area.height - 2 - extent.cy) / 2, text, length);
}

void PaintSelectionMarks(HDC dc, PreviewArea area, const Selection& s) {
  InvertEdgeLines(dc, area, s);
  const BoxGlyphs& g = Glyphs();
  DrawIcon(dc, s.left - 1, 0, g.left_handle);
  DrawIcon(dc, s.right + 34, 0, g.right_handle);
  DrawIcon(dc, 0, s.top - 13, g.top_handle);
  DrawIcon(dc, 0, s.bottom + 22, g.bottom_handle);
}

}  // namespace

void PaintBox(HDC dc, const BoxState& box) {
  PaintFrame(dc, box.area);
  if (box.picture) {
    box.picture->StretchOnto(dc, kPictureLeft, kPictureTop, box.area.width, box.area.height);
  } else {
    PaintIdle(dc, box.area, reinterpret_cast<const char*>(box.idle_text.get()));
  }
  PaintSelectionMarks(dc, box.area, box.selection);
}

}  // namespace lumo::previewbox
