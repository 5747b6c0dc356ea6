// The picture a transfer hands out: a packed DIB (40-byte header, palette of biClrUsed entries
// below 16 bits per pixel, bottom-up rows padded to 4 bytes) in a movable global block. The main
// window fills it when the user presses Transfer; every transfer reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/ui/bitmap_info.h"
#include "twain/global_block.h"

namespace lumo::twain {

// Where the parts of a packed DIB lie, checked against the block that holds it.
struct PackedDibLayout {
  BITMAPINFOHEADER header;
  uint32_t palette_entries;  // 0 from 16 bits per pixel on
  uint32_t palette_offset;   // 40
  uint32_t pixels_offset;
  uint32_t row_bytes;    // one stored row, padded to 4
  uint32_t pixel_bytes;  // row_bytes x height
};

// Empty unless `bytes` holds a bottom-up 8- or 24-bit uncompressed packed DIB in full.
std::optional<PackedDibLayout> DescribePackedDib(const BYTE* bytes, size_t size);

class PreparedImage {
 public:
  // Takes ownership of `block`, freeing the picture it replaces.
  void Replace(OwnedBlock block) { block_ = std::move(block); }
  void Clear() { block_.Reset(); }
  // A block of size 0, or none, is no picture.
  bool exists() const { return block_.size() != 0; }
  HGLOBAL block() const { return block_.get(); }

 private:
  OwnedBlock block_;
};

}  // namespace lumo::twain
