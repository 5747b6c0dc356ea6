/*
 * Turns mouse points into selections by arithmetic alone, with no state kept between calls.
 * HitTest picks a drag mode for the point of a press, and DragResult applies that mode to a
 * selection for a later point. Client points count from the corner of the box, margins included,
 * while selections count from the picture's first pixel. The area must be at least 1 by 1, or its
 * last column or row would be negative.
 */
#include "previewbox/selection_geometry.h"

#include <algorithm>

namespace lumo::previewbox {
namespace {

// Defined whatever the bounds: a selection left over from a larger area may lie past `high`.
int32_t KeepWithin(int32_t value, int32_t low, int32_t high) {
  return std::max(low, std::min(value, high));
}

// Both ends move together; the span keeps its length unless it is longer than the area.
void Slide(int32_t& low, int32_t& high, int32_t by, int32_t last) {
  low += by;
  high += by;
  // Going past an end shifts both values back by the excess: 10 to 30 moved by -20 is -10 to 10,
  // then 0 to 20.
  if (low < 0) {
    high -= low;
    low = 0;
  }
  if (high > last) {
    low -= high - last;
    high = last;
  }
  // Matters only for a span longer than the area: 0 to 319 with last 159 has become -160 to 159 by
  // now.
  low = std::max(low, 0);
}

}  // namespace

bool IsUsableArea(PreviewArea area) {
  return area.width >= 1 && area.height >= 1 && area.width <= kMaxPreviewSide &&
         area.height <= kMaxPreviewSide;
}

Selection WholeArea(PreviewArea area) { return Selection{0, 0, area.width - 1, area.height - 1}; }

Selection ClampedToArea(const Selection& given, PreviewArea area) {
  const int32_t lastX = area.width - 1;
  const int32_t lastY = area.height - 1;
  Selection s{KeepWithin(given.left, 0, lastX), KeepWithin(given.top, 0, lastY),
              KeepWithin(given.right, 0, lastX), KeepWithin(given.bottom, 0, lastY)};
  if (s.left > s.right) std::swap(s.left, s.right);
  if (s.top > s.bottom) std::swap(s.top, s.bottom);
  return s;
}

DragMode HitTest(PreviewArea area, const Selection& s, ClientPoint point) {
  const int32_t x = point.x;
  const int32_t y = point.y;
  const bool inTopMargin = y >= 0 && y < kPictureTop;
  const bool inLeftMargin = x >= 0 && x < kPictureLeft;
  if (x >= kPictureLeft && x < kPictureLeft + area.width && y >= kPictureTop &&
      y < kPictureTop + area.height) {
    return DragMode::kNewRectangle;
  }
  // The top margin is asked first, so where a point in the shared corner matches both margins, the
  // horizontal drag wins. With left 10 and right 50 the three zones are x 27 to 41, 83 to 97 and,
  // between them, 42 to 82.
  if (inTopMargin && x > 16 + s.left && x < 32 + s.left) return DragMode::kLeftEdge;
  if (inTopMargin && x > 32 + s.right && x < 48 + s.right) return DragMode::kRightEdge;
  if (inTopMargin && x >= 32 + s.left && x <= 32 + s.right) return DragMode::kHorizontalSlide;
  if (inLeftMargin && y >= 20 + s.top && y <= 20 + s.bottom) return DragMode::kVerticalSlide;
  if (inLeftMargin && y > 4 + s.top && y < 20 + s.top) return DragMode::kTopEdge;
  if (inLeftMargin && y > 20 + s.bottom && y < 36 + s.bottom) return DragMode::kBottomEdge;
  return DragMode::kNone;
}

Selection DragResult(DragMode mode, PreviewArea area, const Selection& s, ClientPoint anchor,
                     ClientPoint point) {
  const int32_t lastX = area.width - 1;
  const int32_t lastY = area.height - 1;
  // Measured from the anchor, so s must be the selection as it stood at the press; feeding back an
  // earlier result would add the movement twice.
  const int32_t dx = int32_t{point.x} - anchor.x;
  const int32_t dy = int32_t{point.y} - anchor.y;
  Selection r = s;
  switch (mode) {
    case DragMode::kNone:
      break;
    case DragMode::kNewRectangle: {
      // The anchor lies in the picture unless the area shrank under the drag; clipping it as
      // well keeps the result inside either way.
      const int32_t ax = std::min(anchor.x - kPictureLeft, lastX);
      const int32_t ay = std::min(anchor.y - kPictureTop, lastY);
      const int32_t px = std::min(point.x - kPictureLeft, lastX);
      const int32_t py = std::min(point.y - kPictureTop, lastY);
      // In a large enough area, dragging from (42, 30) to (20, 60) gives picture points (10, 10)
      // and (-12, 40), hence the selection 0, 10, 10, 40.
      r = Selection{std::max(std::min(ax, px), 0), std::max(std::min(ay, py), 0), std::max(ax, px),
                    std::max(ay, py)};
      break;
    }
    case DragMode::kLeftEdge:
      // An edge stops at the opposite one instead of crossing it, so an ordered selection keeps at
      // least one column.
      r.left = KeepWithin(s.left + dx, 0, s.right);
      break;
    case DragMode::kRightEdge:
      r.right = KeepWithin(s.right + dx, s.left, lastX);
      break;
    case DragMode::kTopEdge:
      r.top = KeepWithin(s.top + dy, 0, s.bottom);
      break;
    case DragMode::kBottomEdge:
      r.bottom = KeepWithin(s.bottom + dy, s.top, lastY);
      break;
    case DragMode::kHorizontalSlide:
      Slide(r.left, r.right, dx, lastX);
      break;
    case DragMode::kVerticalSlide:
      Slide(r.top, r.bottom, dy, lastY);
      break;
  }
  return r;
}

}  // namespace lumo::previewbox
