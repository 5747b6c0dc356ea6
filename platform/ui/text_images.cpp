/*
 * Rasterises laid-out text into coverage masks, caches them and blends them into a drawing
 * surface. TextImageOf turns a request into a byte key and searches a fixed table; on a miss the
 * caller's maker lays the text out and Render fills the entry used longest ago. DrawTextImage
 * applies the colour while blending, so one mask serves any colour. The table has no lock of its
 * own, and a returned image lives inside it until a later miss overwrites it.
 */
#include "platform/ui/text_images.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/ui/raster.h"

namespace lumo::ui {
namespace {

// Enough for every text of a few dialogs; the one used longest ago makes room.
constexpr size_t kCachedTexts = 96;
// Antialiasing may reach a pixel past the ink rectangle.
constexpr int kMaskMargin = 1;

// A last_use of 0 marks an entry that was never filled.
struct CachedText {
  uint64_t hash = 0;
  std::string key;
  uint64_t last_use = 0;
  TextImage image;
};

struct TextCache {
  std::array<CachedText, kCachedTexts> entries;
  std::string key;  // the key being looked up, built in place
  uint64_t uses = 0;
};

// Allocated once and never freed, so it outlasts the destructors of other static objects.
TextCache& Cache() {
  static auto* cache = new TextCache;
  return *cache;
}

// The hash merely avoids most full key comparisons; a match still requires equal keys.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

// The logical extents give the size used for placement, the ink extents the mask. Ink at x 2 and
// 10 wide gives mask_x 1 and mask_width 12.
void Render(PangoLayout* layout, TextImage& image) {
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  image.width = logical.width;
  image.height = logical.height;
  image.mask_x = ink.x - kMaskMargin;
  image.mask_y = ink.y - kMaskMargin;
  image.mask_width = ink.width > 0 ? ink.width + 2 * kMaskMargin : 0;
  image.mask_height = ink.height > 0 ? ink.height + 2 * kMaskMargin : 0;
  image.mask.assign(static_cast<size_t>(image.mask_width) * static_cast<size_t>(image.mask_height),
                    0);
  // Blank text such as a space has no ink: it keeps its logical size and an empty mask.
  if (image.mask.empty()) return;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, image.mask_width, image.mask_height);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    // Shifts the layout so that its ink starts one margin inside the surface.
    cairo_move_to(cr, -image.mask_x, -image.mask_y);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo may pad rows: a mask 13 wide can have a stride of 16.
    for (int y = 0; y < image.mask_height; ++y) {
      memcpy(image.mask.data() + static_cast<size_t>(y) * static_cast<size_t>(image.mask_width),
             data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(image.mask_width));
    }
  }
  cairo_surface_destroy(surface);
}

// a * b / 255, rounded as the compositor rounds it.
uint32_t Scale(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

}  // namespace

const TextImage& TextImageOf(const LOGFONTA& font, std::string_view ansi, UINT format, int boxWidth,
                             LayoutMaker make) {
  TextCache& cache = Cache();
  std::string& key = cache.key;
  key.clear();
  // The fixed-size parts come first and the text last, so different requests cannot run together
  // into the same key.
  key.append(reinterpret_cast<const char*>(&font), sizeof font);
  key.append(reinterpret_cast<const char*>(&format), sizeof format);
  key.append(reinterpret_cast<const char*>(&boxWidth), sizeof boxWidth);
  key.append(ansi);
  const uint64_t hash = Fnv1a(key);
  ++cache.uses;
  // Unfilled entries have the lowest last_use, so they are taken before a cached text is evicted.
  CachedText* oldest = &cache.entries[0];
  for (CachedText& entry : cache.entries) {
    if (entry.last_use != 0 && entry.hash == hash && entry.key == key) {
      entry.last_use = cache.uses;
      return entry.image;
    }
    if (entry.last_use < oldest->last_use) oldest = &entry;
  }
  PangoLayout* layout = make(font, ansi, format, boxWidth);
  Render(layout, oldest->image);
  g_object_unref(layout);
  oldest->hash = hash;
  oldest->key.assign(key);
  oldest->last_use = cache.uses;
  return oldest->image;
}

void DrawTextImage(DeviceContext& dc, const TextImage& image, int x, int y, COLORREF colour,
                   const RECT* clipLogical) {
  if (image.mask.empty()) return;
  const int left = x + image.mask_x;
  const int top = y + image.mask_y;
  RECT area{left, top, left + image.mask_width, top + image.mask_height};
  if (clipLogical) {
    area.left = std::max(area.left, clipLogical->left);
    area.top = std::max(area.top, clipLogical->top);
    area.right = std::min(area.right, clipLogical->right);
    area.bottom = std::min(area.bottom, clipLogical->bottom);
    if (area.left >= area.right || area.top >= area.bottom) return;
  }
  if (!ClipToTarget(dc, area)) return;
  // Ordered blue, green, red to match the pixel's bytes from the lowest up; a COLORREF has red
  // lowest.
  const uint32_t ink[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  // After clipping, `area` is in target pixels, so the mask's corner has to move by the origin as
  // well.
  const int maskLeft = left + dc.origin.x;
  const int maskTop = top + dc.origin.y;
  Surface& s = *dc.target;
  s.Flush();
  for (LONG ty = area.top; ty < area.bottom; ++ty) {
    const uint8_t* coverage = image.mask.data() + static_cast<size_t>(ty - maskTop) *
                                                      static_cast<size_t>(image.mask_width);
    uint32_t* row = s.Row(ty);
    for (LONG tx = area.left; tx < area.right; ++tx) {
      const uint32_t m = coverage[tx - maskLeft];
      if (m == 0) continue;
      const uint32_t d = row[tx];
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        const uint32_t dc8 = (d >> (8 * c)) & 0xFF;
        // Black on white at coverage 64 gives Scale(0, 64) + Scale(255, 191) = 191 in each
        // channel.
        out |= std::min<uint32_t>(Scale(ink[c], m) + Scale(dc8, 255 - m), 255) << (8 * c);
      }
      row[tx] = out;
    }
  }
  s.MarkDirty();
}

}  // namespace lumo::ui
