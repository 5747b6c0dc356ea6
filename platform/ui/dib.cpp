// Device-dependent bitmaps made from device-independent ones, and logical palettes.
#include "platform/ui/dib_source.h"
#include "platform/ui/gdi_objects.h"

using namespace lumo::ui;

// The size comes from `header` and the pixels from `info`, and the two must agree. `dc` serves
// only to find the palette for DIB_PAL_COLORS.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || header->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  LONG width = header->biWidth;
  // Widened before negation, since the most negative height has no positive 32-bit form; converted
  // back it turns negative again and the check below refuses it.
  LONG height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
  if (width <= 0 || height <= 0 || width > DibSource::kMaxExtent ||
      height > DibSource::kMaxExtent) {
    return nullptr;
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->surface = std::make_shared<Surface>(width, height);
  if (!bitmap->surface->ok()) return nullptr;
  bitmap->surface->Fill(0);
  // Without CBM_INIT, or with `bits` or `info` null, the zero-filled bitmap is still returned.
  if ((init & CBM_INIT) && bits && info) {
    GdiGuard guard(GdiLock());
    DibSource source;
    // The loops below run to the size from `header` over rows laid out by `info`, so a mismatch
    // could read past the end of `bits`.
    if (!source.Open(info, usage, FindDc(dc).get()) || source.width() != width ||
        source.height() != height) {
      return nullptr;
    }
    const auto* src = static_cast<const uint8_t*>(bits);
    Surface& s = *bitmap->surface;
    s.Flush();
    source.WithReader([&](auto pixel) {
      for (LONG y = 0; y < height; ++y) {
        // Surface rows run from the top. In a bottom-up DIB of height 10, y = 0 reads memory row
        // 9.
        const uint8_t* row =
            src + source.stride() * static_cast<size_t>(source.top_down() ? y : height - 1 - y);
        uint32_t* out = s.Row(y);
        for (LONG x = 0; x < width; ++x) out[x] = pixel(row, x);
      }
    });
    s.MarkDirty();
  }
  return AddGdiObject(bitmap);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto p = std::make_shared<Palette>();
  // The struct declares one entry, but the caller must supply palNumEntries of them in a row.
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return AddGdiObject(p);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  // A handle that names no palette leaves the context's selection unchanged.
  if (!c || !FindGdi<Palette>(palette)) return nullptr;
  HPALETTE old = c->palette;
  c->palette = palette;
  return old;
}

UINT RealizePalette(HDC dc) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  // All ones marks a bad context, while 0 means that no palette was found.
  if (!c) return static_cast<UINT>(-1);
  auto p = FindGdi<Palette>(c->palette);
  // True colour: every entry maps onto itself.
  return p ? static_cast<UINT>(p->entries.size()) : 0;
}
