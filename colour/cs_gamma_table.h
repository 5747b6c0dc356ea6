// The gamma curve as a byte table over a signed index, so channel values go in unclipped.
#pragma once

#include <array>
#include <cstdint>

#include "colour/gamma_packing.h"
#include "colour/pixel_output.h"

namespace lumo::colour {

class CSGammaTable {
 public:
  CSGammaTable() { Build(18); }
  // gammaTimesTen 0 means 18.
  void Build(uint16_t gammaTimesTen);
  uint8_t operator()(int32_t index) const { return GammaAt(Centre(), index); }
  const uint8_t* Centre() const { return entries_.data() + kGammaHalfSpan; }
  const GammaPacking& packing() const { return packing_; }

 private:
  std::array<uint8_t, 2 * kGammaHalfSpan> entries_{};
  GammaPacking packing_{};
};

}  // namespace lumo::colour
