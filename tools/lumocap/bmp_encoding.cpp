/*
 * Lays out a picture as a BMP file in one buffer: file header, info header, a grey palette for
 * 8-bit pictures alone, then the pixels as they stand.
 */
#include <cstring>

#include "tools/lumocap/picture_encoding.h"

namespace lumo::capture {

namespace {

constexpr WORD kBitmapSignature = 0x4D42;  // "BM"
constexpr uint32_t kGreyPaletteEntries = 256;

}  // namespace

void EncodeBmp(const DibPicture& picture, std::vector<uint8_t>* out) {
  const uint32_t paletteBytes =
      picture.Bits() == 8 ? kGreyPaletteEntries * static_cast<uint32_t>(sizeof(RGBQUAD)) : 0;
  // Pixels start after 14 + 40 = 54 bytes at 16 and 24 bits; at 8 bits the palette adds 256 * 4 =
  // 1024, which makes 1078.
  const uint32_t offBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + paletteBytes;
  BITMAPFILEHEADER file{};
  file.bfType = kBitmapSignature;
  file.bfSize = offBits + static_cast<uint32_t>(picture.PixelBytes());
  file.bfOffBits = offBits;

  out->resize(file.bfSize);
  uint8_t* at = out->data();
  std::memcpy(at, &file, sizeof file);
  at += sizeof file;
  std::memcpy(at, &picture.Header(), sizeof(BITMAPINFOHEADER));
  at += sizeof(BITMAPINFOHEADER);
  for (uint32_t i = 0; i < paletteBytes / sizeof(RGBQUAD); ++i) {
    const auto v = static_cast<BYTE>(i);
    const RGBQUAD grey{v, v, v, 0};
    std::memcpy(at, &grey, sizeof grey);
    at += sizeof grey;
  }
  std::memcpy(at, picture.Pixels(), picture.PixelBytes());
}

}  // namespace lumo::capture
