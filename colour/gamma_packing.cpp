/*
 * Converts the wide gamma table into the compact forms the vector kernels read, in one run over a
 * table that must already be complete. The gray array is filled first, because both segment
 * encodings are derived from it and not from the source. The three flags start true and are
 * cleared by the first entry their form cannot represent, so a kernel has to check the flag before
 * relying on that form.
 */
#include "colour/gamma_packing.h"

#include <algorithm>

namespace lumo::colour {

void GammaPacking::Build(const uint8_t* gammaCentre) {
  for (int32_t entry = 0; entry < kPackEntries; ++entry) {
    const uint32_t value = GammaAt(gammaCentre, entry);
    gray[entry] = static_cast<uint8_t>(value);
    for (int32_t channel = 0; channel < 3; ++channel)
      bgr24[channel][entry] = value << (8 * channel);
  }
  flatBeyondEnds = true;
  for (int32_t i = -kGammaHalfSpan; i < 0; ++i) {
    if (gammaCentre[i] != gammaCentre[0]) flatBeyondEnds = false;
  }
  for (int32_t i = kGammaTopIndex + 1; i < kGammaHalfSpan; ++i) {
    if (gammaCentre[i] != gammaCentre[kGammaTopIndex]) flatBeyondEnds = false;
  }
  fiveBitCountable = true;
  fiveBitStepCount = 0;
  for (int32_t segment = 0; segment < kFiveBitSegments; ++segment) {
    const int32_t start = segment * kFiveBitSegmentWidth;
    fiveBitBase[segment] = static_cast<uint8_t>(gray[start] >> 3);
    int32_t steps = 0;
    for (int32_t offset = 1; offset < kFiveBitSegmentWidth; ++offset) {
      const int32_t before = gray[start + offset - 1] >> 3;
      const int32_t value = gray[start + offset] >> 3;
      if (value < before) fiveBitCountable = false;
      // A rise by more than one is as many steps at the same offset.
      for (int32_t rise = before; rise < value; ++rise, ++steps) {
        if (steps == kFiveBitStepsPerSegment) {
          fiveBitCountable = false;
          break;
        }
        // A rise from 2 to 4 at offset 5 stores 4 in two rows, and 5 > 4 then counts both.
        fiveBitSteps[steps][segment] = static_cast<int8_t>(offset - 1);
      }
    }
    fiveBitStepCount = std::max(fiveBitStepCount, steps);
    for (; steps < kFiveBitStepsPerSegment; ++steps) fiveBitSteps[steps][segment] = 127;
  }
  unitStepped = true;
  for (int32_t segment = 0; segment < kUnitSegments; ++segment) {
    const int32_t start = segment * kUnitSegmentWidth;
    uint32_t mask = 0;
    for (int32_t offset = 1; offset < kUnitSegmentWidth; ++offset) {
      const int32_t rise = gray[start + offset] - gray[start + offset - 1];
      if (rise != 0 && rise != 1) unitStepped = false;
      // Grays 10, 10, 11, 12 set bits 2 and 3, so offset 3 reads back as 10 + 2.
      if (rise == 1) mask |= 1u << offset;
    }
    unitBase[segment] = gray[start];
    unitSteps[segment] = static_cast<uint8_t>(mask);
  }
}

}  // namespace lumo::colour
