/*
 * Unpacks one picture line into the tightly packed bytes the encoders take; `row` must hold
 * Width() bytes for an 8-bit picture and three times as many otherwise.
 */
#include "tools/lumocap/picture_encoding.h"

namespace lumo::capture {

void TopDownRow(const DibPicture& picture, int32_t y, uint8_t* row) {
  const bool grey = picture.Bits() == 8;
  for (int32_t x = 0; x < picture.Width(); ++x) {
    const Rgb p = picture.At(x, y);
    if (grey) {
      row[x] = p.g;
    } else {
      row[3 * x] = p.r;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.b;
    }
  }
}

}  // namespace lumo::capture
