/*
 * Cuts a rectangle out of a packed DIB into a new block of its own. The rectangle is first clamped
 * to the picture, then the header and palette are copied, the header is patched to the new size,
 * and the rows are copied one by one.
 */
#include "twain/picture_crop.h"

#include <algorithm>
#include <cstring>

#include "twain/prepared_image.h"

namespace lumo::twain {

OwnedBlock CropPicture(HGLOBAL picture, PictureRect rect) {
  BlockLock source(picture);
  if (!source) return {};
  const std::optional<PackedDibLayout> layout =
      DescribePackedDib(source.data(), GlobalSize(picture));
  if (!layout) return {};
  const BITMAPINFOHEADER& header = layout->header;
  // A selection from a box of another size must not reach outside the picture.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  // The edges are inclusive, so the last valid column is the width minus one.
  rect.right = std::min(rect.right, header.biWidth - 1);
  rect.bottom = std::min(rect.bottom, header.biHeight - 1);
  if (rect.left > rect.right || rect.top > rect.bottom) return {};

  const uint32_t pixelBytes = header.biBitCount / 8u;
  const auto width = static_cast<uint32_t>(rect.right - rect.left + 1);
  const auto height = static_cast<uint32_t>(rect.bottom - rect.top + 1);
  // Rows are padded to four bytes: 10 pixels of 24 bits need 30 bytes and take 32.
  const uint32_t row = (width * pixelBytes + 3) & ~3u;
  const size_t size = layout->pixels_offset + size_t{row} * height;
  OwnedBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
  if (block.get() == nullptr) return {};
  BlockLock target(block.get());
  if (!target) return {};

  std::memcpy(target.data(), source.data(), layout->pixels_offset);
  BITMAPINFOHEADER cropped = header;
  cropped.biWidth = static_cast<LONG>(width);
  cropped.biHeight = static_cast<LONG>(height);
  cropped.biSizeImage = row * height;
  // Overwrites the header just copied; the palette behind it stays.
  std::memcpy(target.data(), &cropped, sizeof cropped);

  // Rows are bottom-up: the crop's bottom row is the first one copied.
  const BYTE* from =
      source.data() + layout->pixels_offset +
      size_t{layout->row_bytes} * static_cast<uint32_t>(header.biHeight - 1 - rect.bottom) +
      static_cast<uint32_t>(rect.left) * pixelBytes;
  BYTE* to = target.data() + layout->pixels_offset;
  // In a picture 100 rows high with `rect.bottom` 79, `from` starts 20 stored rows in. Only pixel
  // bytes are copied, so the padding stays zero from GMEM_ZEROINIT.
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(to, from, size_t{width} * pixelBytes);
    from += layout->row_bytes;
    to += row;
  }
  return block;
}

}  // namespace lumo::twain
