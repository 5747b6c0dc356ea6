// Where things sit in the preview box, which zone a point falls in, and what a drag makes of the
// selection. Pure arithmetic, in the box's client and picture coordinates.
#pragma once

#include <cstdint>

namespace lumo::previewbox {

// The picture area starts here inside the box; the box is this much larger than the area.
constexpr int32_t kPictureLeft = 32;
constexpr int32_t kPictureTop = 20;
constexpr int32_t kBoxExtraWidth = 49;
constexpr int32_t kBoxExtraHeight = 37;
// Every client coordinate of the box fits the 16 bits that mouse messages carry.
constexpr int32_t kMaxPreviewSide = INT16_MAX - kBoxExtraWidth;

struct PreviewArea {
  int32_t width;
  int32_t height;
};

// Inclusive, in picture coordinates, in the order the exports and the callback exchange.
struct Selection {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  bool operator==(const Selection&) const = default;
};
static_assert(sizeof(Selection) == 16);

enum class DragMode : uint8_t {
  kNone = 0,
  kNewRectangle = 1,
  kRightEdge = 2,
  kLeftEdge = 3,
  kTopEdge = 4,
  kBottomEdge = 5,
  kHorizontalSlide = 6,
  kVerticalSlide = 7,
};

// A point of the box's client area as mouse messages give it.
struct ClientPoint {
  int16_t x;
  int16_t y;
};

bool IsUsableArea(PreviewArea area);
Selection WholeArea(PreviewArea area);
// Each value brought into the area, then the pair in each direction put in order.
Selection ClampedToArea(const Selection& given, PreviewArea area);
// The drag a left press at `point` starts (kNone outside every zone).
DragMode HitTest(PreviewArea area, const Selection& selection, ClientPoint point);
// The selection a drag from `anchor` to `point` stands for.
Selection DragResult(DragMode mode, PreviewArea area, const Selection& selection,
                     ClientPoint anchor, ClientPoint point);

}  // namespace lumo::previewbox
