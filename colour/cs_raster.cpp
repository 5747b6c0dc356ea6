/*
 * Keeps row strides in step with size and bit count, and measures the frame's black level.
 */
#include "colour/cs_raster.h"

namespace lumo::colour {

void CSRaster::SetSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  UpdateStride();
}

void CSRaster::SetBitCount(int32_t bitCount) {
  storedBitCount_ = (bitCount > 8 && bitCount % 8 != 0) ? (bitCount / 8 + 1) * 8 : bitCount;
  UpdateStride();
}

void CSRaster::UpdateStride() { stride_ = width_ * storedBitCount_ / 8; }

void CSFrame::MeasureBlackLevel() {
  const SizeTableEntry& g = geometry_;
  int32_t sum = 0;
  for (int32_t k = g.ActiveTop; k <= g.ActiveBottom - 2; ++k) {
    sum += pixels()[k * width() + g.BlackColumn];
  }
  // The loop adds ActiveHeight - 1 lines, so this is eight times their mean.
  blk8_ = sum * 8 / (g.ActiveHeight - 1);
}

void CSImage::SetSize(int32_t width, int32_t height) {
  // Rows are padded to four pixels: 638 becomes 640.
  CSRaster::SetSize((width + 3) / 4 * 4, height);
}

}  // namespace lumo::colour
