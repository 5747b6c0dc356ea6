// The 16-bit capture driver's forms of a size-table row (size_table_entry.h) and of
// CSVideoFormat (cs_video_format.h). The row is the first 36 bytes of the format, as the 32-bit
// row is the first 56 bytes of the 32-bit format. The bridge translates them field by field.
#pragma once

#include <cstddef>
#include <cstdint>

// Two byte-exact records that hold the fields of their 32-bit counterparts in the same order but
// mostly narrower, so neither can be copied across as raw bytes. In the row, the two frame and two
// active dimensions stay 32-bit and the other ten fields shrink to 16, giving 4 x 4 + 10 x 2 = 36
// bytes. The second record repeats those fields and adds settings, and the assertions after them
// stop the build if either layout moves.
struct __attribute__((packed)) SizeTableEntry16 {
  int16_t SensorLeft;
  int16_t SensorTop;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int16_t RightMargin;
  int16_t ActiveLeft;
  int16_t ActiveRight;
  // Bottom comes before top, as in the 32-bit row.
  int16_t ActiveBottom;
  int16_t ActiveTop;
  int16_t BlackColumn;
  int32_t ActiveWidth;
  int32_t ActiveHeight;
  uint16_t CfaPhase;
  // Signed, so a plain widening to 32 bits copies bit 15 upwards: 0x8000 becomes 0xFFFF8000.
  // CfaPhase, being unsigned, widens with zeros.
  int16_t SizeFlags;
};

// The row's fields are written out again instead of embedded, so a change to one struct must be
// made in the other too.
struct __attribute__((packed)) CSVideoFormat16 {
  int16_t SensorLeft;
  int16_t SensorTop;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int16_t RightMargin;
  int16_t ActiveLeft;
  int16_t ActiveRight;
  int16_t ActiveBottom;
  int16_t ActiveTop;
  int16_t BlackColumn;
  int32_t ActiveWidth;
  int32_t ActiveHeight;
  uint16_t CfaPhase;
  int16_t SizeFlags;
  uint8_t Zoom;
  uint8_t Reserved25;  // not carried across
  uint16_t DisplaySize;
  uint16_t ColorFormat;
  uint16_t SizeIndex;
  uint16_t BitCount;
  // Follows BitCount directly: at 16 bits it needs no gap like the 32-bit format's Reserved42.
  int16_t HighQuality;
};

// The size alone would miss two equally wide fields changing places, such as ActiveTop and
// ActiveBottom; the offsets below catch that.
static_assert(sizeof(SizeTableEntry16) == 36);
static_assert(offsetof(SizeTableEntry16, SensorLeft) == 0);
static_assert(offsetof(SizeTableEntry16, SensorTop) == 2);
static_assert(offsetof(SizeTableEntry16, FrameWidth) == 4);
static_assert(offsetof(SizeTableEntry16, FrameHeight) == 8);
static_assert(offsetof(SizeTableEntry16, RightMargin) == 12);
static_assert(offsetof(SizeTableEntry16, ActiveLeft) == 14);
static_assert(offsetof(SizeTableEntry16, ActiveRight) == 16);
static_assert(offsetof(SizeTableEntry16, ActiveBottom) == 18);
static_assert(offsetof(SizeTableEntry16, ActiveTop) == 20);
static_assert(offsetof(SizeTableEntry16, BlackColumn) == 22);
static_assert(offsetof(SizeTableEntry16, ActiveWidth) == 24);
static_assert(offsetof(SizeTableEntry16, ActiveHeight) == 28);
static_assert(offsetof(SizeTableEntry16, CfaPhase) == 32);
static_assert(offsetof(SizeTableEntry16, SizeFlags) == 34);

// The 36-byte row plus 12 bytes of settings.
static_assert(sizeof(CSVideoFormat16) == 48);
static_assert(offsetof(CSVideoFormat16, SensorLeft) == 0);
static_assert(offsetof(CSVideoFormat16, SensorTop) == 2);
static_assert(offsetof(CSVideoFormat16, FrameWidth) == 4);
static_assert(offsetof(CSVideoFormat16, FrameHeight) == 8);
static_assert(offsetof(CSVideoFormat16, RightMargin) == 12);
static_assert(offsetof(CSVideoFormat16, ActiveLeft) == 14);
static_assert(offsetof(CSVideoFormat16, ActiveRight) == 16);
static_assert(offsetof(CSVideoFormat16, ActiveBottom) == 18);
static_assert(offsetof(CSVideoFormat16, ActiveTop) == 20);
static_assert(offsetof(CSVideoFormat16, BlackColumn) == 22);
static_assert(offsetof(CSVideoFormat16, ActiveWidth) == 24);
static_assert(offsetof(CSVideoFormat16, ActiveHeight) == 28);
static_assert(offsetof(CSVideoFormat16, CfaPhase) == 32);
static_assert(offsetof(CSVideoFormat16, SizeFlags) == 34);
// The first byte after the row.
static_assert(offsetof(CSVideoFormat16, Zoom) == 36);
static_assert(offsetof(CSVideoFormat16, Reserved25) == 37);
static_assert(offsetof(CSVideoFormat16, DisplaySize) == 38);
static_assert(offsetof(CSVideoFormat16, ColorFormat) == 40);
static_assert(offsetof(CSVideoFormat16, SizeIndex) == 42);
static_assert(offsetof(CSVideoFormat16, BitCount) == 44);
static_assert(offsetof(CSVideoFormat16, HighQuality) == 46);
// The row sits at the start of the format, so the row's translation serves both.
static_assert(offsetof(CSVideoFormat16, SizeFlags) + sizeof(int16_t) == sizeof(SizeTableEntry16));
