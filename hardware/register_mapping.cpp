#include "hardware/register_mapping.h"

#include <cmath>

namespace lumo::hardware {
namespace {

// A received value r came from a true value truncated toward zero: the middle of the interval it
// stands for is r + 0.5 above zero and r - 0.5 below.
double IntervalMiddle(double r) {
  if (r > 0) return r + 0.5;
  if (r < 0) return r - 0.5;
  return 0;
}

double Line(double r, double slope, double offset) { return slope == 0 ? 0 : (r - offset) / slope; }

}  // namespace

uint16_t RegisterMapping::Encode(uint16_t v) const {
  const bool low = threshold != 0 && v < threshold;
  const double value = low ? v * lowSlope + lowOffset : v * highSlope + highOffset;
  return static_cast<uint16_t>(static_cast<int64_t>(std::trunc(value)));
}

double RegisterMapping::Decode(double r) const {
  const double middle = IntervalMiddle(r);
  double v = Line(middle, highSlope, highOffset);
  if (threshold != 0 && v < threshold) {
    // Below the threshold the host used the low line; a register between the two lines (which
    // the host never sends) reads as the threshold.
    v = Line(middle, lowSlope, lowOffset);
    if (v > threshold) v = threshold;
  }
  return v > 0 ? v : 0;
}

double RegisterMapping::DecodeShutter(uint16_t registerValue) const {
  return Decode(static_cast<int16_t>(registerValue));
}

double RegisterMapping::DecodeGain(uint8_t registerValue) const { return Decode(registerValue); }

}  // namespace lumo::hardware
