#include "colour/gamma_packing.h"

namespace lumo::colour {

void GammaPacking::Build(const uint8_t* gammaCentre) {
  for (int32_t entry = 0; entry < kPackEntries; ++entry) {
    const uint32_t value = GammaAt(gammaCentre, entry - 1);
    gray[entry] = static_cast<uint8_t>(value);
    for (int32_t channel = 0; channel < 3; ++channel)
      bgr24[channel][entry] = value << (8 * channel);
  }
  flatBeyondEnds = true;
  for (int32_t i = -kGammaHalfSpan; i < -1; ++i) {
    if (gammaCentre[i] != gammaCentre[-1]) flatBeyondEnds = false;
  }
  for (int32_t i = kGammaTopIndex + 1; i < kGammaHalfSpan; ++i) {
    if (gammaCentre[i] != gammaCentre[kGammaTopIndex]) flatBeyondEnds = false;
  }
  fiveBitRises = true;
  for (int32_t entry = 1; entry < kPackEntries; ++entry) {
    if ((gray[entry] >> 3) < (gray[entry - 1] >> 3)) fiveBitRises = false;
  }
  int16_t thresholdLess1[32];
  for (int32_t v = 0; v < 32; ++v) {
    int32_t entry = 0;
    while (entry < kPackEntries && (gray[entry] >> 3) < v) ++entry;
    thresholdLess1[v] = static_cast<int16_t>(entry - 1);
  }
  for (int32_t q = 1; q <= 7; ++q) fiveBitOctants[q - 1] = thresholdLess1[4 * q];
  for (int32_t j = 1; j <= 3; ++j) {
    for (int32_t q = 0; q < 8; ++q) {
      const uint16_t word = static_cast<uint16_t>(thresholdLess1[4 * q + j]);
      fiveBitSteps[j - 1][2 * q] = static_cast<uint8_t>(word);
      fiveBitSteps[j - 1][2 * q + 1] = static_cast<uint8_t>(word >> 8);
    }
  }
}

}  // namespace lumo::colour
