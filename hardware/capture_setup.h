// The capture setup a camera receives as vendor request 0x10: 16 data bytes, 16-bit fields
// high byte first.
#pragma once

#include <cstdint>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

constexpr uint8_t kCaptureSetupRequest = 0x10;
constexpr uint8_t kCameraModeRequest = 0x11;
constexpr uint16_t kCaptureSetupLength = 16;

struct LUMO_HARDWARE_API CaptureSetup {
  uint16_t shutterRegister;
  uint8_t gainRegister;
  uint16_t startColumn;
  uint16_t startLine;
  uint16_t endColumnOrWidth;
  uint16_t endLineOrHeight;
  uint8_t commandBytes[3];

  static CaptureSetup FromBytes(const uint8_t (&bytes)[kCaptureSetupLength]);
  void ToBytes(uint8_t (&bytes)[kCaptureSetupLength]) const;
};

}  // namespace lumo::hardware
