// Icons and cursors as pictures: straight-alpha 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/gdi_objects.h"

namespace lumo::ui {

struct IconImage {
  int width = 0;
  int height = 0;
  POINT hotspot{0, 0};
  std::vector<uint32_t> argb;
};

// Null for a handle that is not an icon.
const IconImage* IconImageOf(HICON icon);
// Draws the icon at (x, y) scaled to (w, h); `disabled` draws it greyed. GDI lock held.
void DrawIconImage(DeviceContext& dc, const IconImage& icon, int x, int y, int w, int h,
                   bool disabled);
// Parses an .ico or .cur file, or the text form; false when the bytes are neither.
bool ParseIconResource(const uint8_t* data, size_t size, bool cursor, IconImage* out);

}  // namespace lumo::ui
