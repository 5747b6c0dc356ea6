/*
 * Turns a partly filled capture window into a full picture rectangle and decides whether it can be
 * processed. CompleteGeometry has to run first, because IsSafeGeometry judges the completed edges,
 * sizes and black column.
 */
#include "colour/cs_geometry.h"

#include <initializer_list>
#include <limits>

#include "colour/cs_color_balance.h"

namespace lumo::colour {
namespace {

constexpr int32_t kMaxFrameSide = 8192;

bool Fits(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

bool CompleteGeometry(SizeTableEntry* g) {
  int64_t left = g->ActiveLeft == 0 ? 2 : g->ActiveLeft;
  // With frame width 768, right margin 21 and left 2, right starts at 745. The width 743 is cut to
  // 740, right becomes 742 and the black column 11 + 742 + 2 - 1 = 754.
  int64_t right =
      g->ActiveRight == 0 ? int64_t{g->FrameWidth} - g->RightMargin - left : g->ActiveRight;
  int64_t top = g->ActiveTop == 0 ? 1 : g->ActiveTop;
  int64_t bottom = g->ActiveBottom == 0 ? int64_t{g->FrameHeight} - top : g->ActiveBottom;
  const int64_t width = (right - left) / 4 * 4;
  right = left + width;
  const int64_t height = (bottom - top) / 4 * 4;
  bottom = top + height;
  const int64_t black =
      g->BlackColumn == 0 ? (int64_t{g->RightMargin} + 1) / 2 + right + left - 1 : g->BlackColumn;
  // The sums are made in 64 bits so that overflow shows here, before any field is written; a
  // failed call leaves the record unchanged.
  for (int64_t v : {right, bottom, width, height, black}) {
    if (!Fits(v)) return false;
  }
  g->ActiveLeft = static_cast<int32_t>(left);
  g->ActiveRight = static_cast<int32_t>(right);
  g->ActiveTop = static_cast<int32_t>(top);
  g->ActiveBottom = static_cast<int32_t>(bottom);
  g->ActiveWidth = static_cast<int32_t>(width);
  g->ActiveHeight = static_cast<int32_t>(height);
  g->BlackColumn = static_cast<int32_t>(black);
  return true;
}

bool IsSafeGeometry(const SizeTableEntry& g) {
  if (g.FrameWidth < 1 || g.FrameWidth > kMaxFrameSide) return false;
  if (g.FrameHeight < 1 || g.FrameHeight > kMaxFrameSide) return false;
  if (g.ActiveLeft < 2 || g.ActiveRight > g.FrameWidth - 2) return false;
  if (g.ActiveTop < 1 || g.ActiveBottom > g.FrameHeight - 1) return false;
  if (g.ActiveWidth <= 0 || g.ActiveHeight <= 0) return false;
  if (g.BlackColumn < 0 || g.BlackColumn >= g.FrameWidth) return false;
  // The phase means need a grid step and a divisor above 0.
  return PhaseMeanDivisor(g.ActiveWidth, g.ActiveHeight) > 0;
}

int32_t BitCountOfFormat(int32_t colorFormat) {
  switch (colorFormat) {
    case 1:
    case 2:
      return 16;
    case 3:
    case 4:
      return 24;
    case 5:
      return 0;
    default:
      return 8;
  }
}

}  // namespace lumo::colour
