// The gamma table in the forms the fast kernels read. Every form is indexed by a channel value
// clamped to 0..1023. The 24-bit entries already hold the byte in its place in the pixel, so a
// pixel is three table loads ORed together. Built with the gamma table, never per frame.
#pragma once

#include <cstdint>

#include "colour/pixel_output.h"

namespace lumo::colour {

// Channel values 0 .. kGammaTopIndex.
constexpr int32_t kPackEntries = kGammaTopIndex + 1;
constexpr int32_t kFiveBitSegmentWidth = 64;
constexpr int32_t kFiveBitSegments = kPackEntries / kFiveBitSegmentWidth;
constexpr int32_t kFiveBitStepsPerSegment = 8;
constexpr int32_t kUnitSegmentWidth = 8;
constexpr int32_t kUnitSegments = kPackEntries / kUnitSegmentWidth;

struct GammaPacking {
  uint32_t bgr24[3][kPackEntries];  // blue, green, red bytes at bits 0, 8 and 16
  uint8_t gray[kPackEntries];
  // For 16-bit output the five bits kept of each value are counted in vector registers. Indices
  // fall in segments of 64; a segment's value starts at fiveBitBase[segment] and rises by one at
  // each of its steps. fiveBitSteps[j][segment] is the offset within the segment of its j-th step
  // less one (so a signed greater-than compare tests offset >= step), 127 for a step it lacks:
  // each row is a byte-shuffle table.
  uint8_t fiveBitBase[kFiveBitSegments];
  int8_t fiveBitSteps[kFiveBitStepsPerSegment][kFiveBitSegments];
  int32_t fiveBitStepCount;  // the most steps any segment has
  // For lookups held in vector registers: indices fall in segments of 8 where the table rises
  // by at most one from entry to entry; a segment's value starts at unitBase[segment] and rises
  // by one at each offset whose bit is set in unitSteps[segment] (bit 0 is never set). So the
  // value at an offset is the base plus the count of the mask's bits up to it.
  uint8_t unitBase[kUnitSegments];
  uint8_t unitSteps[kUnitSegments];
  // Clamping to 0..1023 keeps the value only where the table is flat beyond those ends, and
  // counting gives it only where the five-bit value never decreases and no segment has more
  // steps than there are rows. Both hold for every table the controller offers (10 to 22) and
  // more; the fast kernels check them and otherwise leave the work to the plain ones.
  bool flatBeyondEnds;
  bool fiveBitCountable;
  bool unitStepped;  // no rise by more than one inside a segment of 8, no fall

  void Build(const uint8_t* gammaCentre);
};

}  // namespace lumo::colour
