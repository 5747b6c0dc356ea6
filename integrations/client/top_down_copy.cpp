/*
 * Copies a bottom-up picture into the caller's buffer with the lines reversed, reading and writing
 * at separate strides.
 */
#include "integrations/client/top_down_copy.h"

#include <cstring>

namespace lumo::capture {

void CopyTopDown(const DibPicture& picture, uint8_t* destination, size_t stride) {
  // Pixel bytes without padding: 150 pixels at 24 bits make 450, in a stored row of 452.
  const size_t lineBytes = static_cast<size_t>(picture.Width()) * (picture.Bits() / 8);
  const int32_t height = picture.Height();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* line = picture.Pixels() + static_cast<size_t>(height - 1 - y) * picture.Stride();
    std::memcpy(destination + static_cast<size_t>(y) * stride, line, lineBytes);
  }
}

}  // namespace lumo::capture
