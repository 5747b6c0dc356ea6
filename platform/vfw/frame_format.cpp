/*
 * Accepts or rejects a driver's header and derives the row and image sizes from its width, height
 * and depth, ignoring the image size the header itself gives.
 */
#include "platform/vfw/frame_format.h"

namespace lumo::vfw {
namespace {

constexpr LONG kLargestSide = 4096;

}  // namespace

std::optional<FrameFormat> DescribeFrame(const BITMAPINFOHEADER& header) {
  const WORD bits = header.biBitCount;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB ||
      header.biPlanes != 1 || (bits != 8 && bits != 16 && bits != 24)) {
    return std::nullopt;
  }
  if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > kLargestSide ||
      header.biHeight > kLargestSide) {
    return std::nullopt;
  }
  FrameFormat format;
  // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 units, so 16 bytes.
  format.stride = (static_cast<uint32_t>(header.biWidth) * bits + 31) / 32 * 4;
  format.imageSize = format.stride * static_cast<uint32_t>(header.biHeight);
  format.colourCount = bits == 8 ? kGreyLevels : 0;
  format.header = header;
  format.header.biSize = sizeof(BITMAPINFOHEADER);
  format.header.biSizeImage = format.imageSize;
  format.header.biClrUsed = format.colourCount;
  format.header.biClrImportant = 0;
  return format;
}

}  // namespace lumo::vfw
