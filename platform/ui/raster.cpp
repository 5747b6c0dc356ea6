/*
 * Writes 32-bit pixels straight into a context's target surface: solid fills, inversions, lines,
 * scaled copies and alpha blends. Callers pass logical coordinates; ClipToTarget shifts them by
 * the context's origin and cuts them to the clip and the surface, and drawing stops early when
 * nothing is left. Direct writes sit between Flush and MarkDirty, so that cairo's own drawing and
 * these stay in step.
 */
#include "platform/ui/raster.h"

#include <algorithm>
#include <cstdlib>

namespace lumo::ui {

// r is changed in place even when the result is false for an empty overlap, so a caller must not
// reuse it then.
bool ClipToTarget(const DeviceContext& dc, RECT& r) {
  if (!dc.target || !dc.target->ok()) return false;
  r.left += dc.origin.x;
  r.right += dc.origin.x;
  r.top += dc.origin.y;
  r.bottom += dc.origin.y;
  r.left = std::max({r.left, dc.clip.left, LONG{0}});
  r.top = std::max({r.top, dc.clip.top, LONG{0}});
  r.right = std::min({r.right, dc.clip.right, static_cast<LONG>(dc.target->width())});
  r.bottom = std::min({r.bottom, dc.clip.bottom, static_cast<LONG>(dc.target->height())});
  return r.left < r.right && r.top < r.bottom;
}

void FillPixels(DeviceContext& dc, RECT rect, uint32_t pixel) {
  if (!ClipToTarget(dc, rect)) return;
  Surface& s = *dc.target;
  s.Flush();
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    std::fill(s.Row(y) + rect.left, s.Row(y) + rect.right, pixel);
  }
  s.MarkDirty();
}

void InvertPixels(DeviceContext& dc, RECT rect) {
  if (!ClipToTarget(dc, rect)) return;
  Surface& s = *dc.target;
  s.Flush();
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = s.Row(y);
    // The mask keeps the unused top byte zero: 0xFF0000 becomes 0x00FFFF.
    for (LONG x = rect.left; x < rect.right; ++x) row[x] = ~row[x] & 0xFFFFFF;
  }
  s.MarkDirty();
}

void LinePixels(DeviceContext& dc, int x0, int y0, int x1, int y1, uint32_t pixel, int width,
                bool invert) {
  width = std::max(width, 1);
  int half = (width - 1) / 2;
  auto plot = [&](int x, int y) {
    RECT r{x - half, y - half, x - half + width, y - half + width};
    if (invert) {
      InvertPixels(dc, r);
    } else {
      FillPixels(dc, r, pixel);
    }
  };
  // From (5, 5) up to (5, 2) the rectangle covers rows 3 to 5. Equal end points give an empty
  // rectangle, which draws nothing.
  if (width == 1 && (x0 == x1 || y0 == y1)) {
    // The end point is not drawn; a straight line is one rectangle.
    RECT r = x0 == x1 ? RECT{x0, y1 > y0 ? y0 : y1 + 1, x0 + 1, y1 > y0 ? y1 : y0 + 1}
                      : RECT{x1 > x0 ? x0 : x1 + 1, y0, x1 > x0 ? x1 : x0 + 1, y0 + 1};
    if (invert) {
      InvertPixels(dc, r);
    } else {
      FillPixels(dc, r, pixel);
    }
    return;
  }
  int dx = std::abs(x1 - x0);
  int dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1;
  int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0;
  int y = y0;
  // Integer Bresenham: dy is negative, and err decides which axis steps. From (0, 0) to (3, 1) it
  // plots (0, 0), (1, 0) and (2, 1).
  while (x != x1 || y != y1) {
    plot(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void StretchPixels(DeviceContext& dest, RECT destRect, const Surface& source, int sx, int sy,
                   int sw, int sh, DWORD rop) {
  StretchRows(
      dest, destRect, source.width(), source.height(), sx, sy, sw, sh, rop,
      [&source](int64_t y) { return source.Row(static_cast<int>(y)); },
      [](const uint32_t* row, int64_t x) { return row[x]; });
}

void BlendPixels(DeviceContext& dc, int x, int y, int w, int h, const uint32_t* argb, int width,
                 int height) {
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return;
  RECT clipped{x, y, x + w, y + h};
  if (!ClipToTarget(dc, clipped)) return;
  Surface& d = *dc.target;
  LONG baseX = x + dc.origin.x;
  LONG baseY = y + dc.origin.y;
  d.Flush();
  for (LONG ty = clipped.top; ty < clipped.bottom; ++ty) {
    // Measured from the unclipped origin, so clipping does not shift the picture. With height 2
    // and h 4 the rows read are 0, 0, 1, 1.
    int srcY = static_cast<int>((ty - baseY) * int64_t{height} / h);
    uint32_t* drow = d.Row(ty);
    for (LONG tx = clipped.left; tx < clipped.right; ++tx) {
      int srcX = static_cast<int>((tx - baseX) * int64_t{width} / w);
      uint32_t s =
          argb[static_cast<size_t>(srcY) * static_cast<size_t>(width) + static_cast<size_t>(srcX)];
      uint32_t a = s >> 24;
      if (a == 0) continue;
      if (a == 255) {
        drow[tx] = s & 0xFFFFFF;
        continue;
      }
      uint32_t dpx = drow[tx];
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF;
        uint32_t dcc = (dpx >> shift) & 0xFF;
        // Adding 127 rounds to nearest: 255 at alpha 128 over 0 gives 32767 / 255 = 128. A channel
        // cannot exceed 255, so none spills into the next.
        out |= ((sc * a + dcc * (255 - a) + 127) / 255) << shift;
      }
      drow[tx] = out;
    }
  }
  d.MarkDirty();
}

}  // namespace lumo::ui
