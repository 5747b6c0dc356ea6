// A picture in memory: what a top-level window or a bitmap looks like, 32 bits per pixel
// (0x00RRGGBB), drawn by our own pixel routines and by cairo for text.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/ui/ui_types.h"

namespace lumo::ui {

class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  bool ok() const { return surface_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* cairo() const { return surface_; }
  uint32_t* Row(int y) {
    return reinterpret_cast<uint32_t*>(data_ + static_cast<ptrdiff_t>(y) * stride_);
  }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(data_ + static_cast<ptrdiff_t>(y) * stride_);
  }
  // Our pixel routines and cairo take turns: call Flush before touching pixels, MarkDirty after.
  void Flush() { cairo_surface_flush(surface_); }
  void MarkDirty() { cairo_surface_mark_dirty(surface_); }
  void Fill(uint32_t pixel);
  // Copies the overlapping part of `other` to (0, 0).
  void CopyFrom(const Surface& other);

 private:
  cairo_surface_t* surface_ = nullptr;
  unsigned char* data_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

inline uint32_t PixelOf(COLORREF c) {
  return (uint32_t{c & 0xFF} << 16) | (uint32_t{(c >> 8) & 0xFF} << 8) | uint32_t{(c >> 16) & 0xFF};
}

}  // namespace lumo::ui
