// How a camera reads its exposure registers: the host turns a shutter or gain setting v into a
// register value trunc(v x slope + offset) (a steeper line below a threshold, when there is one),
// and the camera recovers v from what it received.
#pragma once

#include <cstdint>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

struct LUMO_HARDWARE_API RegisterMapping {
  uint16_t threshold;  // 0: the high line alone
  double highSlope;
  double highOffset;
  double lowSlope;
  double lowOffset;

  // The host's side: the register value for setting v, in the register's low 16 bits.
  uint16_t Encode(uint16_t v) const;
  // The camera's side: the setting a 16-bit register value stands for, never below 0. Values the
  // host wrapped below zero are read back as the negative numbers they were.
  double DecodeShutter(uint16_t registerValue) const;
  // The same for an 8-bit gain register, which never wraps.
  double DecodeGain(uint8_t registerValue) const;

 private:
  double Decode(double registerValue) const;
};

}  // namespace lumo::hardware
