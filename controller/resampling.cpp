/*
 * Scales a picture by repeating or skipping whole pixels, without blending. One step pattern picks
 * the source rows and another the source columns, and both are walked in the same way. Rows are
 * taken as packed, with no padding between them. Output beyond the point where the source runs out
 * is left untouched.
 */
#include "controller/resampling.h"

#include <cstring>

namespace lumo::controller {
namespace {

// Walks source positions by a repeating list of steps: start 0 with steps 1, 2 gives 0, 1, 3, 4,
// 6. A step of 0 repeats a position. It keeps a reference, so the pattern must outlive the walker.
class AxisWalker {
 public:
  explicit AxisWalker(const AxisPattern& pattern) : pattern_(pattern), position_(pattern.start) {}
  int32_t position() const { return position_; }
  void Advance() {
    position_ += pattern_.steps[phase_];
    if (++phase_ == pattern_.period) phase_ = 0;
  }

 private:
  const AxisPattern& pattern_;
  int32_t position_;
  int phase_ = 0;
};

// Returns the number of output pixels written.
template <int kBytes>
int32_t ResampleRow(const AxisPattern& columns, const uint8_t* srcRow, int32_t srcWidth,
                    uint8_t* dstRow, int32_t dstWidth) {
  AxisWalker column(columns);
  int32_t x = 0;
  // Only the upper end is tested, so the pattern must not lead below 0.
  for (; x < dstWidth && column.position() < srcWidth; ++x, column.Advance()) {
    std::memcpy(dstRow + x * kBytes, srcRow + column.position() * kBytes, kBytes);
  }
  return x;
}

template <int kBytes>
void ResamplePlane(const Resampling& mapping, const uint8_t* src, PixelPlane srcSize, uint8_t* dst,
                   PixelPlane dstSize) {
  const size_t srcStride = static_cast<size_t>(srcSize.width) * kBytes;
  const size_t dstStride = static_cast<size_t>(dstSize.width) * kBytes;
  AxisWalker row(mapping.rows);
  // No valid row is -1, so the first output row is always resampled and the copy below never
  // reaches before the destination.
  int32_t previousSource = -1;
  size_t previousBytes = 0;
  for (int32_t y = 0; y < dstSize.height && row.position() < srcSize.height; ++y, row.Advance()) {
    uint8_t* dstRow = dst + y * dstStride;
    if (row.position() == previousSource) {
      // A repeated source row repeats the output row just made.
      std::memcpy(dstRow, dstRow - dstStride, previousBytes);
      continue;
    }
    const uint8_t* srcRow = src + row.position() * srcStride;
    // Remembers how much of the row was really written, so a repeat copies no more than that: 100
    // pixels of 3 bytes make 300.
    previousBytes = static_cast<size_t>(ResampleRow<kBytes>(mapping.columns, srcRow, srcSize.width,
                                                            dstRow, dstSize.width)) *
                    kBytes;
    previousSource = row.position();
  }
}

}  // namespace

// The two buffers must not overlap, since pixels and rows are copied with memcpy. Pixel sizes
// other than 1, 2 or 3 bytes write nothing.
void Resample(const Resampling& mapping, const uint8_t* src, PixelPlane srcSize, uint8_t* dst,
              PixelPlane dstSize, int bytesPerPixel) {
  if (src == nullptr || dst == nullptr || srcSize.width <= 0 || srcSize.height <= 0 ||
      dstSize.width <= 0 || dstSize.height <= 0) {
    return;
  }
  switch (bytesPerPixel) {
    case 1:
      ResamplePlane<1>(mapping, src, srcSize, dst, dstSize);
      break;
    case 2:
      ResamplePlane<2>(mapping, src, srcSize, dst, dstSize);
      break;
    case 3:
      ResamplePlane<3>(mapping, src, srcSize, dst, dstSize);
      break;
    default:
      break;
  }
}

}  // namespace lumo::controller
