// The 16-bit capture driver's form of CSVideoSource (cs_video_source.h): the same settings in
// 16-bit fields, without the reserved gaps. The bridge translates it field by field.
#pragma once

#include <cstddef>
#include <cstdint>

struct __attribute__((packed)) CSVideoSource16 {
  uint16_t SourceFilled;  // the low 16 bits of the 32-bit field
  int16_t IrisMode;
  uint16_t Shutter;
  uint16_t ShutterMin;
  uint16_t ShutterMax;
  uint16_t Gain;
  uint16_t GainMin;
  uint16_t GainMax;
  uint16_t Brightness;
  int16_t AutoWhiteBalance;
  int16_t Red;
  int16_t Green;
  int16_t Blue;
  uint16_t Gamma;
  int16_t Sharpness;
};

static_assert(sizeof(CSVideoSource16) == 30);
static_assert(offsetof(CSVideoSource16, SourceFilled) == 0);
static_assert(offsetof(CSVideoSource16, IrisMode) == 2);
static_assert(offsetof(CSVideoSource16, Shutter) == 4);
static_assert(offsetof(CSVideoSource16, ShutterMin) == 6);
static_assert(offsetof(CSVideoSource16, ShutterMax) == 8);
static_assert(offsetof(CSVideoSource16, Gain) == 10);
static_assert(offsetof(CSVideoSource16, GainMin) == 12);
static_assert(offsetof(CSVideoSource16, GainMax) == 14);
static_assert(offsetof(CSVideoSource16, Brightness) == 16);
static_assert(offsetof(CSVideoSource16, AutoWhiteBalance) == 18);
static_assert(offsetof(CSVideoSource16, Red) == 20);
static_assert(offsetof(CSVideoSource16, Green) == 22);
static_assert(offsetof(CSVideoSource16, Blue) == 24);
static_assert(offsetof(CSVideoSource16, Gamma) == 26);
static_assert(offsetof(CSVideoSource16, Sharpness) == 28);
