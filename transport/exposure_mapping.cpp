#include "transport/exposure_mapping.h"

#include <cmath>

namespace lumo::transport {

uint16_t ExposureMapping::Map(uint16_t setting) const {
  const double v = setting;
  const double value = (threshold != 0 && setting < threshold) ? v * lowSlope + lowOffset
                                                               : v * highSlope + highOffset;
  if (!std::isfinite(value)) return 0;
  // The remainder is exact for any double, so huge values wrap as small ones do.
  const double low = std::fmod(std::trunc(value), 65536.0);
  return static_cast<uint16_t>(static_cast<int32_t>(low) & 0xFFFF);
}

const ExposureMapping& ShutterMapping::ForSizeFlags(int32_t sizeFlags) const {
  const bool useA = (sizeFlags & 6) == 6 || (sizeFlags & 0xF00) == 0x200;
  return useA ? setA : setB;
}

}  // namespace lumo::transport
