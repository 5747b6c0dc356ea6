// Device-dependent bitmaps made from device-independent ones, and logical palettes.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi_objects.h"

using namespace lumo::ui;

namespace {

uint32_t Quad(const RGBQUAD& q) {
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// The colour of each palette index, from the DIB's own table or the context's palette.
std::vector<uint32_t> ColourTable(const BITMAPINFO* info, int bits, UINT usage, HDC dc) {
  size_t count = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (size_t{1} << bits);
  count = std::min<size_t>(count, 256);
  std::vector<uint32_t> table(size_t{1} << bits, 0);
  const auto* entries = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
  std::shared_ptr<Palette> palette;
  if (usage == DIB_PAL_COLORS) {
    if (auto c = FindDc(dc)) palette = FindGdi<Palette>(c->palette);
  }
  for (size_t i = 0; i < count && i < table.size(); ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      memcpy(&index, entries + i * 2, 2);
      if (palette && index < palette->entries.size()) {
        const PALETTEENTRY& e = palette->entries[index];
        table[i] = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
      }
    } else {
      RGBQUAD q;
      memcpy(&q, entries + i * 4, 4);
      table[i] = Quad(q);
    }
  }
  return table;
}

}  // namespace

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || header->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  LONG width = header->biWidth;
  LONG height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->surface = std::make_shared<Surface>(width, height);
  if (!bitmap->surface->ok()) return nullptr;
  bitmap->surface->Fill(0);
  if ((init & CBM_INIT) && bits && info) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int depth = h.biBitCount;
    bool known =
        depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    if (!known || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
        h.biWidth != width ||
        (h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight) != height) {
      return nullptr;
    }
    bool topDown = h.biHeight < 0;
    std::vector<uint32_t> table;
    if (depth <= 8) table = ColourTable(info, depth, usage, dc);
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (depth == 32) {
      masks[0] = 0xFF0000;
      masks[1] = 0xFF00;
      masks[2] = 0xFF;
    }
    if (h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32)) {
      memcpy(masks, reinterpret_cast<const uint8_t*>(info) + h.biSize, sizeof masks);
    }
    auto channel = [](uint32_t v, uint32_t mask) -> uint32_t {
      if (!mask) return 0;
      int shift = __builtin_ctz(mask);
      uint32_t max = mask >> shift;
      return ((v & mask) >> shift) * 255 / max;
    };
    size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(depth) + 31) / 32) * 4;
    const auto* src = static_cast<const uint8_t*>(bits);
    Surface& s = *bitmap->surface;
    s.Flush();
    for (LONG y = 0; y < height; ++y) {
      const uint8_t* row = src + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
      uint32_t* out = s.Row(y);
      for (LONG x = 0; x < width; ++x) {
        uint32_t p;
        if (depth <= 8) {
          size_t bit = static_cast<size_t>(x) * static_cast<size_t>(depth);
          unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
          p = table[index];
        } else if (depth == 16 || depth == 32) {
          uint32_t v = 0;
          memcpy(&v, row + static_cast<size_t>(x) * static_cast<size_t>(depth / 8),
                 static_cast<size_t>(depth / 8));
          if (depth == 16 && h.biCompression == BI_RGB) {
            // 5-5-5 widened the way the system itself widens it: value << 3.
            p = (((v >> 10) & 0x1F) << 19) | (((v >> 5) & 0x1F) << 11) | ((v & 0x1F) << 3);
          } else {
            p = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
          }
        } else {
          const uint8_t* q = row + static_cast<size_t>(x) * 3;
          p = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
        }
        out[x] = p;
      }
    }
    s.MarkDirty();
  }
  return AddGdiObject(bitmap);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto p = std::make_shared<Palette>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return AddGdiObject(p);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c || !FindGdi<Palette>(palette)) return nullptr;
  HPALETTE old = c->palette;
  c->palette = palette;
  return old;
}

UINT RealizePalette(HDC dc) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return static_cast<UINT>(-1);
  auto p = FindGdi<Palette>(c->palette);
  // True colour: every entry maps onto itself.
  return p ? static_cast<UINT>(p->entries.size()) : 0;
}
