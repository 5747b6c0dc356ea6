// Laid-out text kept as coverage masks, so that a control repainting the same text (every
// paint of a window that shows a live picture) neither lays it out again nor allocates.
// GDI lock held.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/gdi_objects.h"

// As pango declares it; its header would bring glib's TRUE and FALSE macros along.
typedef struct _PangoLayout PangoLayout;

namespace lumo::ui {

struct TextImage {
  int width = 0;  // the layout's logical size
  int height = 0;
  int mask_x = 0;  // where the mask lies from the layout's top left corner
  int mask_y = 0;
  int mask_width = 0;
  int mask_height = 0;
  std::vector<uint8_t> mask;  // coverage 0 to 255, mask_width a row
};

// Makes the layout of `ansi` as `format` and `boxWidth` say; the caller of TextImageOf gets it
// rendered and keeps nothing of it.
using LayoutMaker = PangoLayout* (*)(const LOGFONTA& font, std::string_view ansi, UINT format,
                                     int boxWidth);

// The image of a text, from the cache when the same font, bytes, format and box width were
// drawn before. Valid until the next call.
const TextImage& TextImageOf(const LOGFONTA& font, std::string_view ansi, UINT format, int boxWidth,
                             LayoutMaker make);

// Puts the image's layout origin at logical (x, y) in `colour`, clipped to the context and, when
// given, to a logical rectangle.
void DrawTextImage(DeviceContext& dc, const TextImage& image, int x, int y, COLORREF colour,
                   const RECT* clipLogical);

}  // namespace lumo::ui
