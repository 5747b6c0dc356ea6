// The pixel array a capture client allocates for the destination header the controller holds:
// exactly the rows the header describes, so a conversion that writes past them is caught.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controller/destination_header.h"
#include "platform/ui/bitmap_info.h"

namespace lumo::fuzz {

// One byte when the header describes no picture a client would allocate for.
inline std::vector<uint8_t> DestinationFor(const BITMAPINFOHEADER& header) {
  constexpr int32_t kLargest = 0x4000;
  if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > kLargest ||
      header.biHeight > kLargest || header.biBitCount > 32) {
    return std::vector<uint8_t>(1);
  }
  const uint64_t bytes = uint64_t{lumo::controller::RowStride(header.biWidth, header.biBitCount)} *
                         static_cast<uint32_t>(header.biHeight);
  return std::vector<uint8_t>(std::max<uint64_t>(bytes, 1));
}

}  // namespace lumo::fuzz
