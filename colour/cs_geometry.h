// Completing a capture window's picture rectangle from its defaults, and the check that every
// sample the engines read lies inside the frame.
#pragma once

#include <cstdint>

#include "common/size_table_entry.h"

namespace lumo::colour {

// Fills the zero defaults, cuts the picture to multiples of 4 and places the black column.
// False when the arithmetic leaves the 32-bit range.
bool CompleteGeometry(SizeTableEntry* geometry);

// True when the engines' neighbourhoods (2 columns left, 1 column right of the picture, 1 line
// above and below), the black column and the statistics grid stay inside the frame.
bool IsSafeGeometry(const SizeTableEntry& geometry);

// The bits per pixel a colour format writes; 0 when any of 8, 16, 24 will do (raw copy).
int32_t BitCountOfFormat(int32_t colorFormat);

}  // namespace lumo::colour
