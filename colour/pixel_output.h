// Storing one output pixel and the gamma lookup, shared by every kernel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo::colour {

// Half the span of the gamma table: indices run from -kGammaHalfSpan to kGammaHalfSpan - 1.
constexpr int32_t kGammaHalfSpan = 8192;
// Every index at or above this maps to 255; every negative index to 0.
constexpr int32_t kGammaTopIndex = 1023;

// Defined for every integer: the table is 0 below 0 and 255 from 1023 up, so clamping to the
// table's span keeps the result.
inline uint8_t GammaAt(const uint8_t* centre, int32_t index) {
  if (index < -kGammaHalfSpan) index = -kGammaHalfSpan;
  if (index > kGammaHalfSpan - 1) index = kGammaHalfSpan - 1;
  return centre[index];
}

inline void StoreBgr24(uint8_t* pixel, uint8_t blue, uint8_t green, uint8_t red) {
  pixel[0] = blue;
  pixel[1] = green;
  pixel[2] = red;
}

// 5-5-5 little-endian word; bit 15 keeps what the destination held.
inline void StoreRgb555(uint8_t* pixel, uint8_t blue, uint8_t green, uint8_t red) {
  const uint32_t old = pixel[0] | (pixel[1] << 8);
  const uint32_t word =
      (old & 0x8000u) | (uint32_t{red} >> 3 << 10) | (uint32_t{green} >> 3 << 5) | (blue >> 3);
  pixel[0] = static_cast<uint8_t>(word);
  pixel[1] = static_cast<uint8_t>(word >> 8);
}

// Bytes per pixel of the colour formats that render colour (16-bit: 1, 2; 24-bit: 3, 4).
inline bool IsColour24(int32_t colorFormat) { return colorFormat == 3 || colorFormat == 4; }
inline bool IsFastFormat(int32_t colorFormat) { return colorFormat == 1 || colorFormat == 3; }
inline bool IsColourFormat(int32_t colorFormat) { return colorFormat >= 1 && colorFormat <= 4; }

inline void StoreColour(uint8_t* row, int32_t pixel, bool bits24, uint8_t blue, uint8_t green,
                        uint8_t red) {
  if (bits24) {
    StoreBgr24(row + pixel * 3, blue, green, red);
  } else {
    StoreRgb555(row + pixel * 2, blue, green, red);
  }
}

// The destination row of picture line `line`: the top picture line is the last row.
inline uint8_t* RowOf(uint8_t* pixels, int32_t stride, int32_t top, int32_t bottom, int32_t line) {
  const int32_t height = bottom - top;
  return pixels + static_cast<ptrdiff_t>(height - 1 - (line - top)) * stride;
}

}  // namespace lumo::colour
