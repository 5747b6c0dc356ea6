// Conversions from the floating-point tuning values to the integers the pixel paths use. Every
// conversion is defined for any input (NaN, infinities, huge values), and the factors stay small
// enough that no per-pixel product can overflow 32 bits.
#pragma once

#include <cmath>
#include <cstdint>

namespace lumo::colour {

// Largest magnitude of a fixed-point factor (8 fractional bits): a gain of 128.
constexpr int32_t kFactorLimit = 32767;
// Largest magnitude of the factor of a colour-difference table.
constexpr int32_t kTableFactorLimit = 1024;

// trunc(value), limited to -limit..limit; NaN gives 0.
inline int32_t TruncLimited(double value, int32_t limit) {
  if (std::isnan(value)) return 0;
  if (value > limit) return limit;
  if (value < -limit) return -limit;
  return static_cast<int32_t>(std::trunc(value));
}

inline int32_t ToFactor(double value) { return TruncLimited(value, kFactorLimit); }

// trunc(value) for the exposure arithmetic, limited to the 32-bit range.
inline int64_t TruncWide(double value) {
  if (std::isnan(value)) return 0;
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(std::trunc(value));
}

}  // namespace lumo::colour
