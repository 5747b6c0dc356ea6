// How LUMOCLR's colour formats relate to destination depths and to the quality setting.
#pragma once

#include <cstdint>
#include <optional>

#include "colour/lumoclr.h"

namespace lumo::controller {

constexpr uint16_t BitCountOf(int colorFormat) {
  switch (colorFormat) {
    case kColorFormatFast16:
    case kColorFormatStill16:
      return 16;
    case kColorFormatFast24:
    case kColorFormatStill24:
      return 24;
    default:
      return 8;
  }
}

// The quick variants are the high-speed setting; grey counts as high quality.
constexpr int32_t HighQualityOf(int colorFormat) {
  return colorFormat == kColorFormatFast16 || colorFormat == kColorFormatFast24 ? 0 : 1;
}

// True when LUMOCLR renders the picture rectangle at `bitCount` bits for this format. Its pixel
// size follows the format and its row stride the bit count, so a mismatch writes past the rows;
// the raw copy writes whole frame lines instead of the picture.
constexpr bool RendersPictureAt(int colorFormat, int bitCount) {
  return colorFormat >= kColorFormatGray8 && colorFormat <= kColorFormatLast &&
         colorFormat != kColorFormatRawCopy && BitCountOf(colorFormat) == bitCount;
}

// The format that renders a destination of `bitCount` bits; none for an unsupported depth.
constexpr std::optional<uint16_t> ColorFormatForDepth(uint16_t bitCount, bool still) {
  switch (bitCount) {
    case 8:
      return kColorFormatGray8;
    case 16:
      return still ? kColorFormatStill16 : kColorFormatFast16;
    case 24:
      return still ? kColorFormatStill24 : kColorFormatFast24;
    default:
      return std::nullopt;
  }
}

}  // namespace lumo::controller
