/*
 * Checks that a block holds a packed DIB the source can handle and works out where its palette and
 * pixels lie, so that callers can index rows without checking bounds again.
 */
#include "twain/prepared_image.h"

#include <cstring>

namespace lumo::twain {

namespace {

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 31;

}  // namespace

std::optional<PackedDibLayout> DescribePackedDib(const BYTE* bytes, size_t size) {
  PackedDibLayout layout{};
  if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  std::memcpy(&layout.header, bytes, sizeof layout.header);
  const BITMAPINFOHEADER& h = layout.header;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight <= 0 ||
      (h.biBitCount != 8 && h.biBitCount != 24) ||
      (h.biCompression != kBiRgb && h.biCompression != kBiBitfields))
    return std::nullopt;
  // Only 8-bit pictures get here; for 24-bit ones the palette count stays zero.
  if (h.biBitCount < 16) {
    if (h.biClrUsed > 256) return std::nullopt;
    layout.palette_entries = h.biClrUsed;
  }
  // Computed in 64 bits so that huge dimensions cannot wrap; 5 pixels of 8 bits give a row of 8
  // bytes.
  const uint64_t row = (uint64_t{static_cast<uint32_t>(h.biWidth)} * h.biBitCount / 8 + 3) & ~3ull;
  const uint64_t pixels = row * static_cast<uint32_t>(h.biHeight);
  layout.palette_offset = sizeof(BITMAPINFOHEADER);
  const uint64_t pixels_offset = layout.palette_offset + uint64_t{layout.palette_entries} * 4;
  // The size cap also lets the casts below fit in 32 bits.
  if (pixels > kMaxPictureBytes || pixels_offset + pixels > size) return std::nullopt;
  layout.pixels_offset = static_cast<uint32_t>(pixels_offset);
  layout.row_bytes = static_cast<uint32_t>(row);
  layout.pixel_bytes = static_cast<uint32_t>(pixels);
  return layout;
}

}  // namespace lumo::twain
