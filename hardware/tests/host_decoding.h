// The host's reading of a raw frame, written out here from its published formulas so that the
// cameras can be checked against what the host will make of them: the default picture geometry,
// the black level, the exposure statistics, and the flat-area colour of both mosaics.
#pragma once

#include <cstdint>
#include <vector>

#include "hardware/tests/camera_harness.h"

namespace lumo::hardware::test {

struct Geometry {
  int activeLeft;
  int activeRight;
  int activeTop;
  int activeBottom;
  int blackColumn;
};
// The geometry the host completes for a row with no picture rectangle of its own.
Geometry DefaultGeometry(const Row& row);

// BLK8: eight times the mean sample of the black column.
int BlackLevel8(const std::vector<uint8_t>& frame, const Row& row, const Geometry& g);
// The brightness above black the automatic exposure works from.
int Brightness(const std::vector<uint8_t>& frame, const Row& row, const Geometry& g);

struct Colour {
  double red;
  double green;
  double blue;
};
// Mean decoded colour (before gamma) over a frame rectangle [x0, x1) x [y0, y1).
// Luminance/colour difference: the high-quality path with the built-in factors.
Colour LumaChromaColour(const std::vector<uint8_t>& frame, const Row& row, int blk8, int x0, int x1,
                        int y0, int y1);
// Bayer: the fast path with the built-in red and blue gains.
Colour BayerColour(const std::vector<uint8_t>& frame, const Row& row, int blk8, int x0, int x1,
                   int y0, int y1);

}  // namespace lumo::hardware::test
