// One row of a camera's size table: a capture window on the sensor and the picture inside it.
// Crosses library boundaries, so the layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

struct SizeTableEntry {
  int32_t SensorLeft;    // start column of the capture window on the sensor
  int32_t SensorTop;     // start line of the capture window on the sensor
  int32_t FrameWidth;    // raw samples per line
  int32_t FrameHeight;   // raw lines
  int32_t RightMargin;   // columns at the right edge outside the picture
  int32_t ActiveLeft;    // first picture column; 0 = default
  int32_t ActiveRight;   // end picture column (exclusive); 0 = default
  int32_t ActiveBottom;  // end picture line (exclusive); 0 = default
  int32_t ActiveTop;     // first picture line; 0 = default
  int32_t BlackColumn;   // raw column sampled for the black level; 0 = default
  int32_t ActiveWidth;   // picture width, a multiple of 4
  int32_t ActiveHeight;  // picture height, a multiple of 4
  int32_t CfaPhase;      // colour-filter column phase (0 or 1)
  int32_t SizeFlags;     // device flags and output size code
};

static_assert(sizeof(SizeTableEntry) == 56);
static_assert(offsetof(SizeTableEntry, SensorLeft) == 0x00);
static_assert(offsetof(SizeTableEntry, SensorTop) == 0x04);
static_assert(offsetof(SizeTableEntry, FrameWidth) == 0x08);
static_assert(offsetof(SizeTableEntry, FrameHeight) == 0x0C);
static_assert(offsetof(SizeTableEntry, RightMargin) == 0x10);
static_assert(offsetof(SizeTableEntry, ActiveLeft) == 0x14);
static_assert(offsetof(SizeTableEntry, ActiveRight) == 0x18);
static_assert(offsetof(SizeTableEntry, ActiveBottom) == 0x1C);
static_assert(offsetof(SizeTableEntry, ActiveTop) == 0x20);
static_assert(offsetof(SizeTableEntry, BlackColumn) == 0x24);
static_assert(offsetof(SizeTableEntry, ActiveWidth) == 0x28);
static_assert(offsetof(SizeTableEntry, ActiveHeight) == 0x2C);
static_assert(offsetof(SizeTableEntry, CfaPhase) == 0x30);
static_assert(offsetof(SizeTableEntry, SizeFlags) == 0x34);
