// Pixel routines on a context's target, in logical coordinates, clipped to the context.
// GDI lock held.
#pragma once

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

}  // namespace lumo::ui
