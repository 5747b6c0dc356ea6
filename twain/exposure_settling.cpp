/*
 * Measures how bright each video frame is and tells when the brightness has stopped moving. Add
 * drops repeated frames and puts the FrameLevel of new ones into a sliding window, which Settled
 * then judges by its extremes. The frame and time limits are left to the caller.
 */
#include "twain/exposure_settling.h"

#include <algorithm>
#include <cstdlib>

namespace lumo::twain {

namespace {

// One pixel's level: the mean of its colours, each widened to 8 bits.
double PixelLevel(const uint8_t* pixel, WORD bits) {
  switch (bits) {
    case 8:
      return pixel[0];
    case 16: {
      const unsigned value = pixel[0] | (pixel[1] << 8);
      const unsigned sum = (value & 0x1F) + ((value >> 5) & 0x1F) + ((value >> 10) & 0x1F);
      // Shifting by 3 turns 0..31 into 0..248, so white gives 93 * 8 / 3 = 248.
      return (sum << 3) / 3.0;
    }
    default:
      return (pixel[0] + pixel[1] + pixel[2]) / 3.0;
  }
}

}  // namespace

std::optional<double> FrameLevel(const BITMAPINFOHEADER& format, const uint8_t* pixels,
                                 size_t bytes) {
  const WORD bits = format.biBitCount;
  if (bits != 8 && bits != 16 && bits != 24) return std::nullopt;
  if (format.biCompression != BI_RGB || format.biWidth <= 0 || format.biHeight == 0)
    return std::nullopt;
  const size_t width = static_cast<size_t>(format.biWidth);
  // Top-down frames have a negative height; widening first keeps the smallest 32-bit value from
  // overflowing in abs.
  const size_t height = static_cast<size_t>(std::abs(static_cast<int64_t>(format.biHeight)));
  const size_t pixelBytes = bits / 8u;
  // Rounds up to 4 bytes: 5 pixels of 24 bits take 15 bytes, stride 16.
  const size_t stride = (width * pixelBytes + 3) & ~size_t{3};
  // Dividing avoids the overflow that stride * height could cause.
  if (pixels == nullptr || bytes / stride < height) return std::nullopt;
  double sum = 0;
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* pixel = pixels + row * stride;
    for (size_t column = 0; column < width; ++column, pixel += pixelBytes)
      sum += PixelLevel(pixel, bits);
  }
  return sum / static_cast<double>(width * height);
}

ExposureSettling::ExposureSettling(const BITMAPINFOHEADER& format) : format_(format) {
  last_.reserve(format.biSizeImage);
}

bool ExposureSettling::Add(const uint8_t* pixels, size_t bytes) {
  if (pixels == nullptr) return false;
  // frames_ > 0 lets even an empty first frame count as new.
  if (frames_ > 0 && bytes == last_.size() && std::equal(last_.begin(), last_.end(), pixels))
    return false;
  last_.assign(pixels, pixels + bytes);
  ++frames_;
  recent_.push_back(FrameLevel(format_, pixels, bytes).value_or(0.0));
  if (recent_.size() > kSettledFrames) recent_.pop_front();
  return true;
}

bool ExposureSettling::Settled() const {
  if (recent_.size() < kSettledFrames) return false;
  const auto [low, high] = std::minmax_element(recent_.begin(), recent_.end());
  // Levels from 100 to 102 pass; 100 to 102.5 do not.
  return *high - *low <= kLevelSpread;
}

}  // namespace lumo::twain
