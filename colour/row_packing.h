// The last step of the fast kernels for 24-bit and grey output: one row from the clamped channel
// indices the vector code left in line stores. Table loads are scalar on purpose: vector gathers
// are slower than plain loads on processors with the gather-sampling microcode fix.
#pragma once

#include <cstdint>
#include <cstring>

#include "colour/gamma_packing.h"
#include "colour/pixel_output.h"

namespace lumo::colour {

// Clamped channel indices (value + 1, 0 .. kPackEntries - 1) of one output row.
struct RowIndices {
  int16_t* blue;
  int16_t* green;
  int16_t* red;
};

// Even-column and odd-column indices of one row, for the kernels that work on 2x2 blocks.
struct PairIndices {
  RowIndices even;
  RowIndices odd;
};

inline uint64_t LoadFourIndices(const int16_t* p) {
  uint64_t four;
  std::memcpy(&four, p, sizeof four);
  return four;
}

inline uint32_t LoadTwoIndices(const int16_t* p) {
  uint32_t two;
  std::memcpy(&two, p, sizeof two);
  return two;
}

inline uint16_t IndexAt(const int16_t* p, int32_t i) {
  uint16_t index;
  std::memcpy(&index, p + i, sizeof index);
  return index;
}

inline uint32_t PixelAt(const RowIndices& in, int32_t i, const GammaPacking& p) {
  return p.bgr24[0][IndexAt(in.blue, i)] | p.bgr24[1][IndexAt(in.green, i)] |
         p.bgr24[2][IndexAt(in.red, i)];
}

inline void StoreLastBytes(uint8_t* pixel, uint32_t bgr) {
  StoreBgr24(pixel, static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
             static_cast<uint8_t>(bgr >> 16));
}

inline void PackBgr24(const RowIndices& in, int32_t count, uint8_t* row, const GammaPacking& p) {
  const int16_t* const blue = in.blue;
  const int16_t* const green = in.green;
  const int16_t* const red = in.red;
  const uint32_t* const tb = p.bgr24[0];
  const uint32_t* const tg = p.bgr24[1];
  const uint32_t* const tr = p.bgr24[2];
  int32_t i = 0;
  // Four-byte stores, each overwriting the spare byte of the one before; the last pixel of the
  // row is stored on its own so nothing is written past the row. Blue indices are loaded one by
  // one and the others four at a time, which balances loads against the work of splitting.
  for (; i + 4 < count; i += 4) {
    const uint64_t g = LoadFourIndices(green + i);
    const uint64_t r = LoadFourIndices(red + i);
    const uint32_t gLow = static_cast<uint32_t>(g);
    const uint32_t gHigh = static_cast<uint32_t>(g >> 32);
    const uint32_t rLow = static_cast<uint32_t>(r);
    const uint32_t rHigh = static_cast<uint32_t>(r >> 32);
    const uint32_t pixels[4] = {
        tb[IndexAt(blue, i)] | tg[gLow & 0xFFFF] | tr[rLow & 0xFFFF],
        tb[IndexAt(blue, i + 1)] | tg[gLow >> 16] | tr[rLow >> 16],
        tb[IndexAt(blue, i + 2)] | tg[gHigh & 0xFFFF] | tr[rHigh & 0xFFFF],
        tb[IndexAt(blue, i + 3)] | tg[gHigh >> 16] | tr[rHigh >> 16],
    };
    for (int32_t j = 0; j < 4; ++j) std::memcpy(row + 3 * (i + j), &pixels[j], sizeof pixels[j]);
  }
  for (; i < count; ++i) StoreLastBytes(row + 3 * i, PixelAt(in, i, p));
}

// The same for a row given as even-column and odd-column indices, `pairs` of each.
inline void PackBgr24Pairs(const PairIndices& in, int32_t pairs, uint8_t* row,
                           const GammaPacking& p) {
  const RowIndices& even = in.even;
  const RowIndices& odd = in.odd;
  const uint32_t* const tb = p.bgr24[0];
  const uint32_t* const tg = p.bgr24[1];
  const uint32_t* const tr = p.bgr24[2];
  int32_t i = 0;
  for (; i + 2 < pairs; i += 2) {
    const uint32_t gLow = LoadTwoIndices(even.green + i);
    const uint32_t rLow = LoadTwoIndices(even.red + i);
    const uint32_t gOddLow = LoadTwoIndices(odd.green + i);
    const uint32_t rOddLow = LoadTwoIndices(odd.red + i);
    const uint32_t pixels[4] = {
        tb[IndexAt(even.blue, i)] | tg[gLow & 0xFFFF] | tr[rLow & 0xFFFF],
        tb[IndexAt(odd.blue, i)] | tg[gOddLow & 0xFFFF] | tr[rOddLow & 0xFFFF],
        tb[IndexAt(even.blue, i + 1)] | tg[gLow >> 16] | tr[rLow >> 16],
        tb[IndexAt(odd.blue, i + 1)] | tg[gOddLow >> 16] | tr[rOddLow >> 16],
    };
    for (int32_t j = 0; j < 4; ++j) {
      std::memcpy(row + 3 * (2 * i + j), &pixels[j], sizeof pixels[j]);
    }
  }
  for (; i < pairs; ++i) {
    StoreLastBytes(row + 6 * i, PixelAt(even, i, p));
    StoreLastBytes(row + 6 * i + 3, PixelAt(odd, i, p));
  }
}

inline void PackGray(const int16_t* indices, int32_t count, uint8_t* row, const GammaPacking& p) {
  int32_t i = 0;
  // Unrolled by hand: the compiler keeps this loop rolled, paying its overhead per pixel.
  for (; i + 4 <= count; i += 4) {
    row[i] = p.gray[IndexAt(indices, i)];
    row[i + 1] = p.gray[IndexAt(indices, i + 1)];
    row[i + 2] = p.gray[IndexAt(indices, i + 2)];
    row[i + 3] = p.gray[IndexAt(indices, i + 3)];
  }
  for (; i < count; ++i) row[i] = p.gray[IndexAt(indices, i)];
}

}  // namespace lumo::colour
