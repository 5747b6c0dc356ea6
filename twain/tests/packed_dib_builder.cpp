/*
 * Builds the bytes of a picture in memory and the same picture in the layout a transfer is
 * compared with. The stored form is a 40-byte header, a 256-entry grey palette for 8 bits only,
 * then rows from the bottom up. The top-down form is derived from the stored one, so both hold the
 * same pixels for one seed.
 */
#include "twain/tests/packed_dib_builder.h"

#include <cstring>
#include <utility>

#include "twain/tests/test_camera.h"

namespace lumo::twain::test {

uint32_t RowBytes(int width, int bits) {
  // Rounds up to a multiple of 4: 37 pixels of 24 bits are 111 bytes, stored as 112.
  return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) / 8 + 3) & ~3u;
}

uint32_t PixelsOffset(int bits) { return 40 + (bits == 8 ? 256 * 4 : 0); }

std::vector<uint8_t> MakePackedDib(int width, int height, int bits, uint8_t seed) {
  const uint32_t row = RowBytes(width, bits);
  const uint32_t used = static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) / 8;
  // The vector starts zeroed and the pixel loop stops at the used bytes, so row padding stays
  // zero.
  std::vector<uint8_t> dib(PixelsOffset(bits) + row * static_cast<uint32_t>(height));
  BITMAPINFOHEADER header = TestPictureFormat(width, height, static_cast<WORD>(bits), seed);
  header.biSizeImage = row * static_cast<uint32_t>(height);
  header.biClrUsed = bits == 8 ? 256 : 0;
  std::memcpy(dib.data(), &header, sizeof header);
  if (bits == 8) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t entry[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                static_cast<uint8_t>(i), 0};
      std::memcpy(dib.data() + 40 + i * 4, entry, 4);
    }
  }
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    for (uint32_t x = 0; x < used; ++x)
      dib[PixelsOffset(bits) + y * row + x] = PictureByte(x, y, seed);
  }
  return dib;
}

std::vector<uint8_t> TopDownRgbRows(int width, int height, int bits, uint8_t seed) {
  const std::vector<uint8_t> dib = MakePackedDib(width, height, bits, seed);
  const uint32_t row = RowBytes(width, bits);
  std::vector<uint8_t> rows;
  // The last stored row is the top of the picture, so walking backwards puts it first.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* from = dib.data() + PixelsOffset(bits) + static_cast<uint32_t>(y) * row;
    std::vector<uint8_t> line(from, from + row);
    if (bits == 24) {
      for (int x = 0; x < width; ++x) std::swap(line[x * 3], line[x * 3 + 2]);
    }
    rows.insert(rows.end(), line.begin(), line.end());
  }
  return rows;
}

}  // namespace lumo::twain::test
