// The memory transfer (DG_IMAGE / DAT_IMAGEMEMXFER): the picture in strips of whole rows, top row
// first and in R, G, B order, staged once per transfer.
#pragma once

#include <cstdint>

#include "platform/twain/twain_types.h"
#include "twain/prepared_image.h"
#include "twain/reply.h"
#include "twain/source_window.h"

namespace lumo::twain {

constexpr TW_UINT32 kMinMemoryBuffer = 8192;
constexpr TW_UINT32 kMaxMemoryBuffer = 262144;
constexpr TW_UINT32 kPreferredMemoryBuffer = 65536;

class MemoryTransfer {
 public:
  // One call of the transfer: a strip, the empty strip after the last one, or the end.
  Reply Next(TW_UINT16 msg, const PreparedImage& image, SourceWindow& window,
             TW_IMAGEMEMXFER* xfer);
  // Forgets a transfer in progress, so the next one starts from the top of the picture.
  void Reset();

 private:
  Reply Stage(const PreparedImage& image);

  uint32_t bytes_sent_ = 0;
  OwnedBlock staging_;
  uint32_t row_bytes_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool staging_ready_ = false;
  bool progress_range_set_ = false;
  bool all_rows_sent_ = false;
};

}  // namespace lumo::twain
