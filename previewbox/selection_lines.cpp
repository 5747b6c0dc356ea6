/*
 * Draws selection edges by inverting pixels, so that the same call both draws and removes a line.
 * DragFeedback remembers the mode, area and rectangle it last drew, because only an identical
 * second inversion restores the screen. Show erases before it draws, and Erase does nothing unless
 * something is shown. After a repaint has wiped the lines, Forget has to be called, or the next
 * Erase would draw them again.
 */
#include "previewbox/selection_lines.h"

namespace lumo::previewbox {
namespace {

// The right and bottom of a RECT are exclusive, so x to x + 1 is a line one pixel wide.
void Invert(HDC dc, int left, int top, int right, int bottom) {
  const RECT r{left, top, right, bottom};
  InvertRect(dc, &r);
}

// Vertical lines run from the top of the box 5 pixels into the bottom margin, horizontal ones
// from the left 5 pixels into the right margin.
void InvertLeftLine(HDC dc, PreviewArea area, int32_t left) {
  // Left 0 gives x 31, the last column of the margin, so the line covers no selected pixel.
  const int x = kPictureLeft + left - 1;
  Invert(dc, x, 0, x + 1, kPictureTop + area.height + 5);
}
void InvertRightLine(HDC dc, PreviewArea area, int32_t right) {
  // With right at area.width - 1 this is the first column past the picture.
  const int x = kPictureLeft + right + 1;
  Invert(dc, x, 0, x + 1, kPictureTop + area.height + 5);
}
void InvertTopLine(HDC dc, PreviewArea area, int32_t top) {
  const int y = kPictureTop + top - 1;
  Invert(dc, 0, y, kPictureLeft + area.width + 5, y + 1);
}
void InvertBottomLine(HDC dc, PreviewArea area, int32_t bottom) {
  const int y = kPictureTop + bottom + 1;
  Invert(dc, 0, y, kPictureLeft + area.width + 5, y + 1);
}

// A frame one pixel outside the rectangle; its sides do not overlap, so no pixel flips twice.
void InvertOutline(HDC dc, const Selection& s) {
  const int left = kPictureLeft + s.left - 1;
  const int right = kPictureLeft + s.right + 1;
  const int top = kPictureTop + s.top - 1;
  const int bottom = kPictureTop + s.bottom + 1;
  Invert(dc, left, top, right + 1, top + 1);
  Invert(dc, left, bottom, right + 1, bottom + 1);
  Invert(dc, left, top + 1, left + 1, bottom);
  Invert(dc, right, top + 1, right + 1, bottom);
}

void InvertFeedback(HDC dc, DragMode mode, PreviewArea area, const Selection& s) {
  switch (mode) {
    case DragMode::kNone:
      break;
    case DragMode::kNewRectangle:
      InvertOutline(dc, s);
      break;
    case DragMode::kLeftEdge:
      InvertLeftLine(dc, area, s.left);
      break;
    case DragMode::kRightEdge:
      InvertRightLine(dc, area, s.right);
      break;
    case DragMode::kTopEdge:
      InvertTopLine(dc, area, s.top);
      break;
    case DragMode::kBottomEdge:
      InvertBottomLine(dc, area, s.bottom);
      break;
    case DragMode::kHorizontalSlide:
      InvertLeftLine(dc, area, s.left);
      InvertRightLine(dc, area, s.right);
      break;
    case DragMode::kVerticalSlide:
      InvertTopLine(dc, area, s.top);
      InvertBottomLine(dc, area, s.bottom);
      break;
  }
}

}  // namespace

// Where two lines cross, the pixel is inverted twice and looks untouched; a second identical call
// still restores everything.
void InvertEdgeLines(HDC dc, PreviewArea area, const Selection& s) {
  InvertLeftLine(dc, area, s.left);
  InvertRightLine(dc, area, s.right);
  InvertTopLine(dc, area, s.top);
  InvertBottomLine(dc, area, s.bottom);
}

void DragFeedback::Erase(HDC dc) {
  // Uses the stored values, since the selection, mode or area may have changed after Show.
  if (shown) InvertFeedback(dc, mode, area, drawn);
  shown = false;
}

void DragFeedback::Show(HDC dc, DragMode newMode, PreviewArea newArea, const Selection& wouldBe) {
  Erase(dc);
  InvertFeedback(dc, newMode, newArea, wouldBe);
  shown = true;
  mode = newMode;
  area = newArea;
  drawn = wouldBe;
}

}  // namespace lumo::previewbox
