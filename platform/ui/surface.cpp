/*
 * Owns an RGB24 cairo image whose pixels are also written directly through Row. Flush before and
 * MarkDirty after such writes keep cairo's view consistent.
 */
#include "platform/ui/surface.h"

#include <algorithm>

namespace lumo::ui {

Surface::Surface(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  // cairo reports failure through an error surface, which still has to be destroyed. surface_ is
  // then not assigned, and Fill and CopyFrom do nothing without it.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s;
  data_ = cairo_image_surface_get_data(s);
  stride_ = cairo_image_surface_get_stride(s);
}

Surface::~Surface() {
  if (surface_) cairo_surface_destroy(surface_);
}

void Surface::Fill(uint32_t pixel) {
  if (!surface_) return;
  Flush();
  for (int y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, pixel);
  MarkDirty();
}

void Surface::CopyFrom(const Surface& other) {
  if (!surface_ || !other.surface_) return;
  Flush();
  int w = std::min(width_, other.width_);
  int h = std::min(height_, other.height_);
  for (int y = 0; y < h; ++y) std::copy(other.Row(y), other.Row(y) + w, Row(y));
  MarkDirty();
}

}  // namespace lumo::ui
