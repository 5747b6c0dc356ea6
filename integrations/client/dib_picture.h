// One captured picture as the controller delivers it: a bitmap header and the bottom-up pixel
// rows it describes (8-bit grey, 16-bit 5-5-5 or 24-bit blue-green-red, rows padded to 4 bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/bitmap_info.h"

namespace lumo::capture {

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

class DibPicture {
 public:
  // Sized once for `header`, so capturing into it allocates nothing.
  explicit DibPicture(const BITMAPINFOHEADER& header);

  const BITMAPINFOHEADER& Header() const { return header_; }
  int32_t Width() const { return header_.biWidth; }
  int32_t Height() const { return header_.biHeight; }
  uint16_t Bits() const { return header_.biBitCount; }
  uint32_t Stride() const { return stride_; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  size_t PixelBytes() const { return pixels_.size(); }

  // The pixel in column x of line y counted from the top, as 8-bit red, green and blue.
  Rgb At(int32_t x, int32_t y) const;
  // Mean of 0.299 R + 0.587 G + 0.114 B over the whole picture, 0 to 255.
  double MeanLuminance() const;

  // Bytes per row of a bottom-up DIB.
  static uint32_t StrideFor(int32_t width, uint16_t bits);

 private:
  BITMAPINFOHEADER header_;
  uint32_t stride_;
  std::vector<uint8_t> pixels_;
};

}  // namespace lumo::capture
