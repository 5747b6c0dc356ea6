// Packed DIBs with known contents: the pictures the test cameras deliver, as the main window
// hands them to a transfer when the whole picture is selected.
#pragma once

#include <cstdint>
#include <vector>

namespace lumo::twain::test {

// A bottom-up packed DIB of 8 (with the 256 grey levels a capture window gives such pictures)
// or 24 bits per pixel, holding what a test camera delivers for `seed`.
std::vector<uint8_t> MakePackedDib(int width, int height, int bits, uint8_t seed = 0);

// The rows as a memory transfer delivers them: top row first, each 3-byte pixel as R, G, B, the
// padding of each row as stored.
std::vector<uint8_t> TopDownRgbRows(int width, int height, int bits, uint8_t seed = 0);

// Stored row length (padded to 4) and the offset of the rows.
uint32_t RowBytes(int width, int bits);
uint32_t PixelsOffset(int bits);

}  // namespace lumo::twain::test
