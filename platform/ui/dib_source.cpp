/*
 * Turns the header of a DIB into the layout, masks, colour table and stride that the pixel readers
 * work from. Open makes all its checks before it stores anything, so a refused header leaves the
 * object as it was. It then loads the masks or the colour table, whichever the depth and
 * compression call for, and sets size and direction last. Readers from WithReader point into this
 * object, so it must outlive them.
 */
#include "platform/ui/dib_source.h"

#include <algorithm>

namespace lumo::ui {
namespace {

// Headers from the V4 one on carry their masks inside, at this offset.
constexpr DWORD kMasksInHeaderFrom = 52;
constexpr size_t kMasksOffset = 40;

}  // namespace

bool DibSource::Open(const BITMAPINFO* info, UINT usage, const DeviceContext* dc) {
  if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
  BITMAPINFOHEADER h;
  memcpy(&h, &info->bmiHeader, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
  // Negated in 64 bits, because the most negative height would overflow 32.
  const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  if (h.biWidth <= 0 || height == 0 || h.biWidth > kMaxExtent || height > kMaxExtent) return false;
  const int depth = h.biBitCount;
  const bool masked = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(masked && (depth == 16 || depth == 32))) return false;
  const auto* base = reinterpret_cast<const uint8_t*>(info);
  switch (depth) {
    case 1:
      layout_ = Layout::kIndexed1;
      break;
    case 4:
      layout_ = Layout::kIndexed4;
      break;
    case 8:
      layout_ = Layout::kIndexed8;
      break;
    case 16:
      layout_ = masked ? Layout::kMasked16 : Layout::kRgb555;
      break;
    case 24:
      layout_ = Layout::kRgb24;
      break;
    case 32:
      layout_ = masked ? Layout::kMasked32 : Layout::kRgb32;
      break;
    default:
      return false;
  }
  if (masked) {
    // A plain 40-byte header has its masks right behind it, which is offset 40 too.
    memcpy(masks_, base + (h.biSize >= kMasksInHeaderFrom ? kMasksOffset : h.biSize),
           sizeof masks_);
  }
  if (depth <= 8) {
    // The colour of each index, from the DIB's own table or the context's palette.
    table_.fill(0);
    const size_t entries = size_t{1} << depth;
    // Zero biClrUsed means a full table. The cap keeps a 4-bit DIB that claims 300 colours to 16
    // entries.
    const size_t count = std::min<size_t>(h.biClrUsed ? h.biClrUsed : entries, entries);
    const uint8_t* colours = base + h.biSize;
    std::shared_ptr<Palette> palette;
    if (usage == DIB_PAL_COLORS && dc) palette = FindGdi<Palette>(dc->palette);
    for (size_t i = 0; i < count; ++i) {
      if (usage == DIB_PAL_COLORS) {
        // A DIB_PAL_COLORS table holds 2-byte palette indexes instead of 4-byte colours. Without a
        // palette, or with an index past its end, the entry stays black.
        WORD index;
        memcpy(&index, colours + i * 2, 2);
        if (palette && index < palette->entries.size()) {
          const PALETTEENTRY& e = palette->entries[index];
          table_[i] = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
        }
      } else {
        RGBQUAD q;
        memcpy(&q, colours + i * 4, 4);
        table_[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
      }
    }
  }
  width_ = h.biWidth;
  height_ = static_cast<int>(height);
  top_down_ = h.biHeight < 0;
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which take 16 bytes.
  stride_ = ((static_cast<size_t>(width_) * static_cast<size_t>(depth) + 31) / 32) * 4;
  return true;
}

}  // namespace lumo::ui
