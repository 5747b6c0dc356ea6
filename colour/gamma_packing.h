// The gamma table in the forms the fast kernels read. Every form is indexed by a channel value
// clamped to -1..1023, plus one. The 24-bit entries already hold the byte in its place in the
// pixel, so a pixel is three table loads ORed together. For 16-bit output the five bits kept of
// each value are counted in vector registers from the indices at which they step up. Built with
// the gamma table, never per frame.
#pragma once

#include <cstdint>

#include "colour/pixel_output.h"

namespace lumo::colour {

// Channel values -1 .. kGammaTopIndex, stored at value + 1.
constexpr int32_t kPackEntries = kGammaTopIndex + 2;

struct GammaPacking {
  uint32_t bgr24[3][kPackEntries];  // blue, green, red bytes at bits 0, 8 and 16
  uint8_t gray[kPackEntries];
  // Five-bit value v (1..31) starts at index threshold(v); these hold threshold - 1 (so a signed
  // greater-than compare tests index >= threshold), kPackEntries - 1 for a value never reached.
  // Octants: the thresholds of 4, 8, ..., 28. Steps: for j = 1..3, little-endian words of the
  // thresholds of 4q + j for the octants q = 0..7, as a byte-shuffle table.
  int16_t fiveBitOctants[7];
  uint8_t fiveBitSteps[3][16];
  // Clamping to -1..1023 keeps the value only where the table is flat beyond those ends, and
  // counting gives it only where the five-bit value never decreases. Both hold for every table
  // CSGammaTable builds; the fast kernels check them and otherwise leave the work to the plain
  // ones.
  bool flatBeyondEnds;
  bool fiveBitRises;

  void Build(const uint8_t* gammaCentre);
};

}  // namespace lumo::colour
