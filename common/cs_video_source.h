// The exposure, white-balance and picture settings exchanged between the controller, the colour
// separation and the bridge. Shutter and Gain are also the automatic exposure's results.
#pragma once

#include <cstddef>
#include <cstdint>

struct CSVideoSource {
  uint16_t SourceFilled;  // controller field: 1 once the controller filled the record
  uint8_t Reserved02[2];
  int32_t IrisMode;  // 1 automatic, 2 automatic towards Brightness, other values manual
  uint16_t Shutter;
  uint16_t ShutterMin;
  uint16_t ShutterMax;
  uint16_t Gain;
  uint16_t GainMin;
  uint16_t GainMax;
  uint16_t Brightness;  // target brightness above black for IrisMode 2
  uint8_t Reserved16[2];
  int32_t AutoWhiteBalance;  // nonzero: automatic; 0: manual gains from Red, Green, Blue
  int32_t Red;               // manual white balance, 0 = neutral
  int32_t Green;
  int32_t Blue;
  uint16_t Gamma;  // gamma x 10; 0 means 18
  uint8_t Reserved2A[2];
  int32_t Sharpness;  // 0 soft, 1 standard, 2 hard
};

static_assert(sizeof(CSVideoSource) == 48);
static_assert(offsetof(CSVideoSource, SourceFilled) == 0x00);
static_assert(offsetof(CSVideoSource, Reserved02) == 0x02);
static_assert(offsetof(CSVideoSource, IrisMode) == 0x04);
static_assert(offsetof(CSVideoSource, Shutter) == 0x08);
static_assert(offsetof(CSVideoSource, ShutterMin) == 0x0A);
static_assert(offsetof(CSVideoSource, ShutterMax) == 0x0C);
static_assert(offsetof(CSVideoSource, Gain) == 0x0E);
static_assert(offsetof(CSVideoSource, GainMin) == 0x10);
static_assert(offsetof(CSVideoSource, GainMax) == 0x12);
static_assert(offsetof(CSVideoSource, Brightness) == 0x14);
static_assert(offsetof(CSVideoSource, Reserved16) == 0x16);
static_assert(offsetof(CSVideoSource, AutoWhiteBalance) == 0x18);
static_assert(offsetof(CSVideoSource, Red) == 0x1C);
static_assert(offsetof(CSVideoSource, Green) == 0x20);
static_assert(offsetof(CSVideoSource, Blue) == 0x24);
static_assert(offsetof(CSVideoSource, Gamma) == 0x28);
static_assert(offsetof(CSVideoSource, Reserved2A) == 0x2A);
static_assert(offsetof(CSVideoSource, Sharpness) == 0x2C);
