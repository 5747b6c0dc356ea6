// The transfer image cut from the captured picture: the selection's rows and columns, header and
// palette as they were.
#pragma once

#include "twain/global_block.h"
#include "twain/window_layout.h"

namespace lumo::twain {

// `rect` is in picture coordinates, inclusive, top-down; it is kept within the picture. An
// empty block when the picture is not an 8- or 24-bit packed DIB, nothing of the selection lies
// on it, or memory runs out.
OwnedBlock CropPicture(HGLOBAL picture, PictureRect rect);

}  // namespace lumo::twain
