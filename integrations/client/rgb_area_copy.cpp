/*
 * Copies a rectangle out of a bottom-up picture into a packed buffer, walking the lines from the
 * top. The bytes written per pixel must agree with SamplesPerPixel, by which the caller sizes the
 * buffer.
 */
#include "integrations/client/rgb_area_copy.h"

#include <cstring>

namespace lumo::capture {

int SamplesPerPixel(const DibPicture& picture) { return picture.Bits() == 8 ? 1 : 3; }

void CopyAreaAsRgb(const DibPicture& picture, const PictureArea& area, uint8_t* out) {
  const size_t width = static_cast<size_t>(area.width);
  for (int32_t y = area.top; y < area.top + area.height; ++y) {
    // The top line is stored last: in a picture 480 high, y = 0 reads stored row 479.
    const uint8_t* row =
        picture.Pixels() + static_cast<size_t>(picture.Height() - 1 - y) * picture.Stride();
    switch (picture.Bits()) {
      case 8:
        std::memcpy(out, row + area.left, width);
        out += width;
        break;
      case 24: {
        const uint8_t* p = row + 3 * static_cast<size_t>(area.left);
        // A 24-bit DIB pixel is stored blue, green, red, so its bytes go out in reverse.
        for (const uint8_t* end = p + 3 * width; p < end; p += 3) {
          *out++ = p[2];
          *out++ = p[1];
          *out++ = p[0];
        }
        break;
      }
      // Other depths are unpacked pixel by pixel through At.
      default:
        for (int32_t x = area.left; x < area.left + area.width; ++x) {
          const Rgb p = picture.At(x, y);
          *out++ = p.r;
          *out++ = p.g;
          *out++ = p.b;
        }
        break;
    }
  }
}

}  // namespace lumo::capture
