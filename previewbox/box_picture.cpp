/*
 * Turns a global block holding a packed DIB into a bitmap selected in a memory context, ready to
 * be stretched onto the box. FromBlock copies the block, reads the layout from the copy and then
 * creates the GDI objects; when a later step fails, the half-built object's destructor frees what
 * was made so far. The objects first found in the context are remembered, because the destructor
 * has to put them back.
 */
#include "previewbox/box_picture.h"

#include <cstdlib>
#include <cstring>

#include "previewbox/packed_dib_layout.h"

namespace lumo::previewbox {
namespace {

// A logical palette with room for every entry a DIB colour table can have.
struct FullLogPalette {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[256];
};
// LOGPALETTE declares a single entry; equal offsets are what allow the cast in
// PaletteFromColourTable.
static_assert(offsetof(FullLogPalette, palPalEntry) == offsetof(LOGPALETTE, palPalEntry));

HPALETTE PaletteFromColourTable(const unsigned char* table, uint32_t entries) {
  FullLogPalette palette{0x300, static_cast<WORD>(entries), {}};
  for (uint32_t i = 0; i < entries; ++i) {
    // The table may be unaligned, hence the memcpy; RGBQUAD keeps blue first and PALETTEENTRY red
    // first, so the colours go over by name.
    RGBQUAD q;
    std::memcpy(&q, table + i * sizeof q, sizeof q);
    palette.palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

}  // namespace

std::unique_ptr<BoxPicture> BoxPicture::FromBlock(HWND box, HGLOBAL block) {
  if (block == nullptr) return nullptr;
  const SIZE_T size = GlobalSize(block);
  const auto* source = static_cast<const unsigned char*>(GlobalLock(block));
  if (source == nullptr) return nullptr;
  HeapBlock copy = AllocateHeapBlock(size);
  if (copy && size != 0) std::memcpy(copy.get(), source, size);
  GlobalUnlock(block);
  if (!copy) return nullptr;

  const std::optional<PackedDibLayout> layout = ReadPackedDibLayout(copy.get(), size);
  if (!layout) return nullptr;
  std::unique_ptr<BoxPicture> picture(new BoxPicture);
  picture->copy_ = std::move(copy);
  picture->width_ = layout->header.biWidth;
  // A top-down DIB has a negative height: -240 becomes 240.
  picture->height_ = std::abs(layout->header.biHeight);

  HDC screen = GetDC(box);
  picture->memory_ = CreateCompatibleDC(screen);
  if (picture->memory_ != nullptr) {
    const unsigned char* base = picture->copy_.get();
    if (layout->palette_entries != 0) {
      picture->palette_ =
          PaletteFromColourTable(base + layout->header.biSize, layout->palette_entries);
      if (picture->palette_ != nullptr) {
        picture->old_palette_ = SelectPalette(picture->memory_, picture->palette_, TRUE);
        RealizePalette(picture->memory_);
      }
    }
    // Made for the screen context: a new memory context holds a monochrome bitmap and would give a
    // monochrome result.
    picture->bitmap_ = CreateDIBitmap(screen, &layout->header, CBM_INIT, base + layout->bits_offset,
                                      reinterpret_cast<const BITMAPINFO*>(base), DIB_RGB_COLORS);
    if (picture->bitmap_ != nullptr) {
      picture->old_bitmap_ = SelectObject(picture->memory_, picture->bitmap_);
    }
  }
  ReleaseDC(box, screen);
  if (picture->bitmap_ == nullptr) return nullptr;
  return picture;
}

BoxPicture::~BoxPicture() {
  // A bitmap or palette should not be deleted while it is selected, so the originals go back in
  // first.
  if (memory_ != nullptr) {
    if (palette_ != nullptr && old_palette_ != nullptr) {
      SelectPalette(memory_, old_palette_, TRUE);
    }
    if (old_bitmap_ != nullptr) SelectObject(memory_, old_bitmap_);
  }
  if (palette_ != nullptr) DeleteObject(palette_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (memory_ != nullptr) DeleteDC(memory_);
}

void BoxPicture::StretchOnto(HDC dc, int x, int y, int width, int height) const {
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, x, y, width, height, memory_, 0, 0, width_, height_, SRCCOPY);
}

}  // namespace lumo::previewbox
