// Destination bitmaps as callers hand them in: uncompressed, bottom-up, rows padded to 4 bytes.
#pragma once

#include <cstdint>

#include "platform/ui/bitmap_info.h"

namespace lumo::controller {

// Bytes per row, padded to 4 bytes.
constexpr uint32_t RowStride(int32_t width, uint16_t bitCount) {
  return static_cast<uint32_t>((static_cast<int64_t>(width) * bitCount + 31) / 8) & ~3u;
}

// An uncompressed bottom-up header of the given size and depth.
BITMAPINFOHEADER MakeDestinationHeader(int32_t width, int32_t height, uint16_t bitCount);

}  // namespace lumo::controller
