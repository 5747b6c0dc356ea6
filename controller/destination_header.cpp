/*
 * Builds an uncompressed destination header, with the fields it does not set left at zero.
 */
#include "controller/destination_header.h"

namespace lumo::controller {

BITMAPINFOHEADER MakeDestinationHeader(int32_t width, int32_t height, uint16_t bitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  // A negative height would wrap to a huge unsigned value, so it counts as 0.
  header.biSizeImage = RowStride(width, bitCount) * static_cast<uint32_t>(height > 0 ? height : 0);
  return header;
}

}  // namespace lumo::controller
