/*
 * Stores one bottom-up bitmap and reads it from the top down. StrideFor sizes the buffer from the
 * header, At finds a pixel and widens it to 8-bit channels, and MeanLuminance averages what At
 * returns.
 */
#include "integrations/client/dib_picture.h"

#include <algorithm>

namespace lumo::capture {

namespace {

// The top bits are repeated below, so the range is filled to its ends: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

uint32_t DibPicture::StrideFor(int32_t width, uint16_t bits) {
  // Rounds up to whole 32-bit words: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4 words,
  // 16 bytes.
  return static_cast<uint32_t>((static_cast<int64_t>(std::max(width, 0)) * bits + 31) / 32 * 4);
}

DibPicture::DibPicture(const BITMAPINFOHEADER& header)
    : header_(header),
      stride_(StrideFor(header.biWidth, header.biBitCount)),
      pixels_(static_cast<size_t>(stride_) * static_cast<size_t>(std::max(header.biHeight, 0))) {
  header_.biSizeImage = static_cast<DWORD>(pixels_.size());
}

Rgb DibPicture::At(int32_t x, int32_t y) const {
  const uint8_t* row = pixels_.data() + static_cast<size_t>(Height() - 1 - y) * stride_;
  switch (Bits()) {
    case 8: {
      const uint8_t v = row[x];
      return {v, v, v};
    }
    case 16: {
      const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      return {Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31)};
    }
    default: {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return {p[2], p[1], p[0]};
    }
  }
}

double DibPicture::MeanLuminance() const {
  if (Width() <= 0 || Height() <= 0) return 0;
  double sum = 0;
  for (int32_t y = 0; y < Height(); ++y) {
    for (int32_t x = 0; x < Width(); ++x) {
      const Rgb p = At(x, y);
      sum += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
    }
  }
  return sum / (static_cast<double>(Width()) * Height());
}

}  // namespace lumo::capture
