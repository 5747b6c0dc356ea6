// The scalar last step of the fast kernels for 24-bit and grey output: pixels from the clamped
// channel indices the vector code left in a line store. Table loads are scalar on purpose: vector
// gathers are slower than plain loads on processors with the gather-sampling microcode fix.
#pragma once

#include <cstdint>
#include <cstring>

#include "colour/gamma_packing.h"
#include "colour/pixel_output.h"

namespace lumo::colour {

// One 24-bit pixel from its indices: blue in bits 0-15, green in 16-31, red in 32-47, 0 above.
// `redShift` is 32; passed in a register, it lets the compiler shift a copy of the word in one
// instruction (shrx) instead of copying it first.
inline uint32_t Bgr24Of(uint64_t indices, const uint32_t* blue, const uint32_t* green,
                        const uint32_t* red, uint32_t redShift) {
  return blue[indices & 0xFFFF] | green[static_cast<uint32_t>(indices) >> 16] |
         red[indices >> redShift];
}

// The indices in eight-byte slot i. One word per pixel costs a single load where separate
// channel rows would cost three.
inline uint64_t PixelIndicesAt(const uint8_t* pixelIndices, int32_t i) {
  uint64_t indices;
  std::memcpy(&indices, pixelIndices + 8 * static_cast<ptrdiff_t>(i), sizeof indices);
  return indices;
}

inline uint16_t IndexAt(const int16_t* p, int32_t i) {
  uint16_t index;
  std::memcpy(&index, p + i, sizeof index);
  return index;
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
