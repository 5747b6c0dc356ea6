// A captured picture as file bytes: BMP (the packed DIB as received, behind a file header, with a
// grey palette at 8 bits), PNG and JPEG (grey at 8 bits, colour otherwise). Each encoder reuses
// `out`, so a steady stream of same-sized pictures does not grow it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "integrations/client/dib_picture.h"

namespace lumo::capture {

void EncodeBmp(const DibPicture& picture, std::vector<uint8_t>* out);

// Line y counted from the top as PNG and JPEG take it: one grey byte a pixel for an 8-bit
// picture, else red, green and blue.
void TopDownRow(const DibPicture& picture, int32_t y, uint8_t* row);

// Returns an error text, empty on success.
std::string EncodePng(const DibPicture& picture, std::vector<uint8_t>* out);

// `quality` 1 to 100. Returns an error text, empty on success.
std::string EncodeJpeg(const DibPicture& picture, int quality, std::vector<uint8_t>* out);

}  // namespace lumo::capture
