/*
 * Works out where the pixels of a packed DIB start, and gives a layout only if header, masks,
 * colour table and rows all fit in the given bytes. The checks build on each other: the limits on
 * sides and depth come first and keep the later size arithmetic from overflowing. A new check
 * therefore belongs before the first use of its value.
 */
#include "previewbox/packed_dib_layout.h"

#include <cstring>

namespace lumo::previewbox {
namespace {

// The largest side the display layer makes a bitmap of.
constexpr int64_t kMaxSide = 16384;

bool IsKnownDepth(WORD bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::optional<PackedDibLayout> ReadPackedDibLayout(const unsigned char* block, size_t size) {
  PackedDibLayout layout{};
  if (block == nullptr || size < sizeof layout.header) return std::nullopt;
  std::memcpy(&layout.header, block, sizeof layout.header);
  const BITMAPINFOHEADER& h = layout.header;
  const int64_t width = h.biWidth;
  // Negative for a top-down picture; widened before the negation because -INT32_MIN does not fit
  // 32 bits.
  const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  if (h.biSize < sizeof h || h.biSize > size || width < 1 || width > kMaxSide || height < 1 ||
      height > kMaxSide || !IsKnownDepth(h.biBitCount)) {
    return std::nullopt;
  }
  const bool masks = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(masks && (h.biBitCount == 16 || h.biBitCount == 32))) {
    return std::nullopt;
  }
  if (h.biBitCount <= 8) {
    const uint32_t full = uint32_t{1} << h.biBitCount;
    layout.palette_entries = h.biClrUsed == 0 ? full : h.biClrUsed;
    if (layout.palette_entries > full) return std::nullopt;
  }
  // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12.
  const uint64_t stride = (static_cast<uint64_t>(width) * h.biBitCount + 31) / 32 * 4;
  const uint64_t bitsOffset = uint64_t{h.biSize} + (masks ? 3 * sizeof(DWORD) : 0) +
                              layout.palette_entries * sizeof(RGBQUAD);
  // The first test keeps size - bitsOffset from wrapping below zero.
  if (bitsOffset > size || stride * static_cast<uint64_t>(height) > size - bitsOffset) {
    return std::nullopt;
  }
  layout.bits_offset = static_cast<size_t>(bitsOffset);
  return layout;
}

}  // namespace lumo::previewbox
