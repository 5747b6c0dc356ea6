// The capture format exchanged between the controller, the colour separation and the bridge.
// Its first 56 bytes are a size-table row (see size_table_entry.h), copied in by the controller
// and completed by the colour separation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/size_table_entry.h"

struct CSVideoFormat {
  int32_t SensorLeft;
  int32_t SensorTop;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int32_t RightMargin;
  int32_t ActiveLeft;
  int32_t ActiveRight;
  int32_t ActiveBottom;
  int32_t ActiveTop;
  int32_t BlackColumn;
  int32_t ActiveWidth;
  int32_t ActiveHeight;
  int32_t CfaPhase;
  int32_t SizeFlags;
  uint8_t Zoom;           // controller setting, carried unchanged
  uint8_t Reserved39;     // carried unchanged
  uint16_t DisplaySize;   // controller's size class, carried unchanged
  uint16_t ColorFormat;   // requested output (kColorFormat* in colour/lumoclr.h)
  uint16_t SizeIndex;     // size-table row the controller copied in, carried unchanged
  uint16_t BitCount;      // bits per output pixel: 8, 16 or 24
  uint8_t Reserved42[2];  // carried unchanged
  int32_t HighQuality;    // controller setting, carried unchanged
};

static_assert(sizeof(CSVideoFormat) == 72);
static_assert(offsetof(CSVideoFormat, SensorLeft) == 0x00);
static_assert(offsetof(CSVideoFormat, SensorTop) == 0x04);
static_assert(offsetof(CSVideoFormat, FrameWidth) == 0x08);
static_assert(offsetof(CSVideoFormat, FrameHeight) == 0x0C);
static_assert(offsetof(CSVideoFormat, RightMargin) == 0x10);
static_assert(offsetof(CSVideoFormat, ActiveLeft) == 0x14);
static_assert(offsetof(CSVideoFormat, ActiveRight) == 0x18);
static_assert(offsetof(CSVideoFormat, ActiveBottom) == 0x1C);
static_assert(offsetof(CSVideoFormat, ActiveTop) == 0x20);
static_assert(offsetof(CSVideoFormat, BlackColumn) == 0x24);
static_assert(offsetof(CSVideoFormat, ActiveWidth) == 0x28);
static_assert(offsetof(CSVideoFormat, ActiveHeight) == 0x2C);
static_assert(offsetof(CSVideoFormat, CfaPhase) == 0x30);
static_assert(offsetof(CSVideoFormat, SizeFlags) == 0x34);
static_assert(offsetof(CSVideoFormat, Zoom) == 0x38);
static_assert(offsetof(CSVideoFormat, Reserved39) == 0x39);
static_assert(offsetof(CSVideoFormat, DisplaySize) == 0x3A);
static_assert(offsetof(CSVideoFormat, ColorFormat) == 0x3C);
static_assert(offsetof(CSVideoFormat, SizeIndex) == 0x3E);
static_assert(offsetof(CSVideoFormat, BitCount) == 0x40);
static_assert(offsetof(CSVideoFormat, Reserved42) == 0x42);
static_assert(offsetof(CSVideoFormat, HighQuality) == 0x44);
// The size-table row sits at the start of the record, so it can be copied in byte for byte.
static_assert(offsetof(CSVideoFormat, SizeFlags) + sizeof(int32_t) == sizeof(SizeTableEntry));
