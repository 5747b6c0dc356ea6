// The layout of the frames a driver delivers: bottom-up rows of uncompressed 8-bit grey, 16-bit
// 5-5-5 or 24-bit pixels, each row padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/bitmap_info.h"

namespace lumo::vfw {

// 8-bit frames carry grey levels: entry i of their colour table is (i, i, i).
constexpr uint32_t kGreyLevels = 256;

struct FrameFormat {
  // The driver's header with biSizeImage set to the image size and, for 8 bits, biClrUsed to
  // the grey table's length, so the header describes the picture on its own.
  BITMAPINFOHEADER header{};
  uint32_t stride = 0;
  uint32_t imageSize = 0;
  uint32_t colourCount = 0;  // colour table entries after the header
};

// Nothing for a header that is not such a frame or is larger than this layer handles.
std::optional<FrameFormat> DescribeFrame(const BITMAPINFOHEADER& header);

}  // namespace lumo::vfw
