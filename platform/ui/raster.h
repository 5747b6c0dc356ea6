// Pixel routines on a context's target, in logical coordinates, clipped to the context.
// GDI lock held.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/ui/gdi_objects.h"

namespace lumo::ui {

// Fills [left, right) x [top, bottom).
void FillPixels(DeviceContext& dc, RECT rect, uint32_t pixel);
void InvertPixels(DeviceContext& dc, RECT rect);
// A line from (x0, y0) up to but not including (x1, y1), `width` pixels thick.
void LinePixels(DeviceContext& dc, int x0, int y0, int x1, int y1, uint32_t pixel, int width,
                bool invert);
// Copies source pixels [sx, sx + sw) x [sy, sy + sh) onto the destination rectangle by the
// nearest source pixel, without smoothing.
void StretchPixels(DeviceContext& dest, RECT destRect, const Surface& source, int sx, int sy,
                   int sw, int sh, DWORD rop);
// Blends straight-alpha 0xAARRGGBB pixels of `width` x `height` at (x, y), scaled to (w, h).
void BlendPixels(DeviceContext& dc, int x, int y, int w, int h, const uint32_t* argb, int width,
                 int height);

// The rectangle in target pixels, cut to the clip and the target; false when nothing is left.
bool ClipToTarget(const DeviceContext& dc, RECT& rect);

// What StretchPixels does, from any source of rows: `rowOf(y)` is row y counted from the top
// (null when the source does not hold it) and `pixel(row, x)` its pixel x as 0x00RRGGBB.
// Negative extents mirror; source pixels outside [0, width) x [0, height) leave the
// destination as it is.
template <typename RowOf, typename PixelOf>
void StretchRows(DeviceContext& dest, RECT destRect, int64_t width, int64_t height, int64_t sx,
                 int64_t sy, int64_t sw, int64_t sh, DWORD rop, RowOf&& rowOf, PixelOf&& pixel) {
  int64_t dw = int64_t{destRect.right} - destRect.left;
  int64_t dh = int64_t{destRect.bottom} - destRect.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const bool flipX = (dw < 0) != (sw < 0);
  const bool flipY = (dh < 0) != (sh < 0);
  int64_t left = destRect.left;
  int64_t top = destRect.top;
  if (dw < 0) {
    left += dw;
    dw = -dw;
  }
  if (dh < 0) {
    top += dh;
    dh = -dh;
  }
  if (sw < 0) {
    sx += sw;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh;
    sh = -sh;
  }
  if (left < INT32_MIN || top < INT32_MIN || left + dw > INT32_MAX || top + dh > INT32_MAX) return;
  RECT clipped{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + dw),
               static_cast<LONG>(top + dh)};
  if (!ClipToTarget(dest, clipped)) return;
  Surface& d = *dest.target;
  const int64_t baseX = left + dest.origin.x;
  const int64_t baseY = top + dest.origin.y;
  // The source column of each pixel, floor(ix * sw / dw), stepped exactly from one to the next.
  int64_t firstIx = clipped.left - baseX;
  if (flipX) firstIx = dw - 1 - firstIx;
  const int64_t direction = flipX ? -1 : 1;
  const int64_t wholeStep = direction * (sw / dw);
  const int64_t partStep = direction * (sw % dw);
  auto step = [&](int64_t& q, int64_t& r) {
    q += wholeStep;
    r += partStep;
    if (r >= dw) {
      r -= dw;
      ++q;
    } else if (r < 0) {
      r += dw;
      --q;
    }
  };
  // The pixels whose source column lies inside the source are one run, since the column only
  // grows (or only shrinks) along the row; found once, so the rows need not test each pixel.
  LONG runBegin = clipped.right;
  LONG runEnd = clipped.left;
  int64_t runQ = 0;
  int64_t runR = 0;
  {
    int64_t q = firstIx * sw / dw;
    int64_t r = firstIx * sw % dw;
    for (LONG x = clipped.left; x < clipped.right; ++x) {
      if (sx + q >= 0 && sx + q < width) {
        if (runBegin > x) {
          runBegin = x;
          runQ = q;
          runR = r;
        }
        runEnd = x + 1;
      }
      step(q, r);
    }
  }
  if (runBegin >= runEnd) return;
  const bool columnForColumn = sw == dw && !flipX;
  // One loop per raster operation, so the pixel loop decides nothing but where to read.
  // A plain copy repeats the row above when it comes from the same source row (enlarging).
  auto copyRows = [&](auto combine, bool plainCopy) {
    const uint32_t* previous = nullptr;
    int64_t previousY = -1;
    for (LONG y = clipped.top; y < clipped.bottom; ++y) {
      int64_t iy = y - baseY;
      if (flipY) iy = dh - 1 - iy;
      const int64_t srcY = sy + iy * sh / dh;
      if (srcY < 0 || srcY >= height) continue;
      const auto row = rowOf(srcY);
      if (!row) continue;
      uint32_t* drow = d.Row(y);
      if (plainCopy && previous && srcY == previousY) {
        std::copy(previous + runBegin, previous + runEnd, drow + runBegin);
        continue;
      }
      previous = drow;
      previousY = srcY;
      if (columnForColumn) {
        const int64_t first = sx + runQ - runBegin;
        for (LONG x = runBegin; x < runEnd; ++x) {
          drow[x] = combine(pixel(row, first + x), drow[x]) & 0xFFFFFF;
        }
        continue;
      }
      int64_t q = runQ;
      int64_t r = runR;
      for (LONG x = runBegin; x < runEnd; ++x) {
        drow[x] = combine(pixel(row, sx + q), drow[x]) & 0xFFFFFF;
        step(q, r);
      }
    }
  };
  d.Flush();
  switch (rop) {
    case SRCINVERT:
      copyRows([](uint32_t src, uint32_t dst) { return src ^ dst; }, false);
      break;
    case DSTINVERT:
      copyRows([](uint32_t, uint32_t dst) { return ~dst; }, false);
      break;
    default:  // every other operation copies, as it always has here
      copyRows([](uint32_t src, uint32_t) { return src; }, true);
      break;
  }
  d.MarkDirty();
}

}  // namespace lumo::ui
