// A captured picture in the row order most Linux programs expect: top line first, each line at
// the caller's stride (a DIB's rows are bottom-up and padded to 4 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "integrations/client/dib_picture.h"

namespace lumo::capture {

// Writes Height() lines of Width() pixels; `stride` must hold one line, padding is left as it is.
void CopyTopDown(const DibPicture& picture, uint8_t* destination, size_t stride);

}  // namespace lumo::capture
