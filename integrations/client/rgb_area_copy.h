// A rectangle of a captured picture as most Linux programs want it: top line first, red, green
// and blue bytes (or one grey byte) per pixel, no padding.
#pragma once

#include <cstdint>

#include "integrations/client/dib_picture.h"

namespace lumo::capture {

struct PictureArea {
  int32_t left = 0;
  int32_t top = 0;  // counted from the top line
  int32_t width = 0;
  int32_t height = 0;
};

// 1 for an 8-bit grey picture, 3 for the colour depths.
int SamplesPerPixel(const DibPicture& picture);

// `out` holds area.width x area.height x SamplesPerPixel bytes; the area lies inside the picture.
void CopyAreaAsRgb(const DibPicture& picture, const PictureArea& area, uint8_t* out);

}  // namespace lumo::capture
