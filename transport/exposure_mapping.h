// How a shutter or gain setting becomes the camera's register value: a straight line above a
// threshold and another below it.
#pragma once

#include <cstdint>

namespace lumo::transport {

struct ExposureMapping {
  uint16_t threshold = 0;  // 0: the high line everywhere
  double highSlope = 0.0;
  double highOffset = 0.0;
  double lowSlope = 0.0;
  double lowOffset = 0.0;

  // The line's value truncated toward zero, low 16 bits kept (so -4 becomes 65532).
  uint16_t Map(uint16_t setting) const;
};

// The shutter has two mappings; the capture window's size flags choose between them.
struct ShutterMapping {
  ExposureMapping setA;
  ExposureMapping setB;

  const ExposureMapping& ForSizeFlags(int32_t sizeFlags) const;
};

}  // namespace lumo::transport
