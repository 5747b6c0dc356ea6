#include "colour/cs_gamma_table.h"

#include <cmath>

namespace lumo::colour {

void CSGammaTable::Build(uint16_t gammaTimesTen) {
  const double g = gammaTimesTen == 0 ? 18.0 : gammaTimesTen;
  const double e = 10.0 / g;
  const double kf = 235.0 / std::pow(724.0, e);
  uint8_t* centre = entries_.data() + kGammaHalfSpan;
  for (int32_t i = -kGammaHalfSpan; i <= 0; ++i) centre[i] = 0;
  // A straight line through 0 that meets the curve at 128 keeps the dark end from amplifying noise.
  const double slope = std::pow(128.0, e) * kf;
  for (int32_t i = 1; i <= 128; ++i)
    centre[i] = static_cast<uint8_t>(std::trunc(i * slope * 0.0078125));
  for (int32_t i = 129; i <= 723; ++i)
    centre[i] = static_cast<uint8_t>(std::trunc(kf * std::pow(i, e)));
  // Highlights: a straight line from 235 up to 255.
  for (int32_t i = 724; i < kGammaTopIndex; ++i) {
    centre[i] = static_cast<uint8_t>(std::trunc(255.0 - (1023 - i) * 20.0 / 299.0));
  }
  for (int32_t i = kGammaTopIndex; i < kGammaHalfSpan; ++i) centre[i] = 255;
  packing_.Build(centre);
}

}  // namespace lumo::colour
