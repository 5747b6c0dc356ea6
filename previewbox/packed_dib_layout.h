// Where the parts of a packed DIB lie, checked against the bytes that hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui/bitmap_info.h"

namespace lumo::previewbox {

struct PackedDibLayout {
  BITMAPINFOHEADER header;
  uint32_t palette_entries;  // 0 above 8 bits per pixel
  size_t bits_offset;        // from the start of the block
};

// Nullopt unless the block holds a header, its colour table (biClrUsed entries, or the full
// table when that is 0) and every row of an uncompressed picture of a size the display can hold.
std::optional<PackedDibLayout> ReadPackedDibLayout(const unsigned char* block, size_t size);

}  // namespace lumo::previewbox
