/*
 * Copies the raw frame into the image one line at a time, flipping it vertically.
 */
#include "colour/cs_raw_copy_engine.h"

#include <cstring>

namespace lumo::colour {

void CSRawCopyEngine::Render() {
  const int32_t width = frame_->width();
  const int32_t height = frame_->height();
  for (int32_t i = 0; i < height; ++i) {
    std::memcpy(image_->pixels() + static_cast<ptrdiff_t>(height - 1 - i) * image_->stride(),
                frame_->pixels() + static_cast<ptrdiff_t>(i) * width, width);
  }
}

}  // namespace lumo::colour
