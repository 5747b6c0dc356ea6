// The destination bitmap's header as callers hand it in: the platform's 40-byte
// BITMAPINFOHEADER layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo::controller {

struct DestinationHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(DestinationHeader) == 40);
static_assert(offsetof(DestinationHeader, biWidth) == 4);
static_assert(offsetof(DestinationHeader, biHeight) == 8);
static_assert(offsetof(DestinationHeader, biPlanes) == 12);
static_assert(offsetof(DestinationHeader, biBitCount) == 14);
static_assert(offsetof(DestinationHeader, biCompression) == 16);
static_assert(offsetof(DestinationHeader, biSizeImage) == 20);
static_assert(offsetof(DestinationHeader, biXPelsPerMeter) == 24);
static_assert(offsetof(DestinationHeader, biYPelsPerMeter) == 28);
static_assert(offsetof(DestinationHeader, biClrUsed) == 32);
static_assert(offsetof(DestinationHeader, biClrImportant) == 36);

constexpr uint32_t kBiRgb = 0;

// Bytes per row, padded to 4 bytes.
constexpr uint32_t RowStride(int32_t width, uint16_t bitCount) {
  return static_cast<uint32_t>((static_cast<int64_t>(width) * bitCount + 31) / 8) & ~3u;
}

// An uncompressed bottom-up header of the given size and depth.
DestinationHeader MakeDestinationHeader(int32_t width, int32_t height, uint16_t bitCount);

}  // namespace lumo::controller
