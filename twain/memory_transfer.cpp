/*
 * Hands a picture to the application in strips of whole rows over repeated calls of Next. The
 * first call stages a converted copy of the pixels; each later strip is cut from that copy at
 * `bytes_sent_`, so the source picture is not read again. Once no rows are left, one call succeeds
 * with an empty strip, and the call after it answers TWRC_XFERDONE, clears the state and puts the
 * window back in its idle look.
 */
#include "twain/memory_transfer.h"

#include <cstring>
#include <utility>

#include "twain/resource_module.h"

namespace lumo::twain {

namespace {
constexpr UINT kBufferTooSmall = 18;
}

void MemoryTransfer::Reset() {
  bytes_sent_ = 0;
  staging_.Reset();
  staging_ready_ = progress_range_set_ = all_rows_sent_ = false;
}

Reply MemoryTransfer::Stage(const PreparedImage& image) {
  if (!image.exists()) return FailWith(TWCC_SEQERROR);
  BlockLock source(image.block());
  if (!source) return FailWith(TWCC_LOWMEMORY);
  const auto layout = DescribePackedDib(source.data(), GlobalSize(image.block()));
  if (!layout) return FailWith(TWCC_OPERATIONERROR);

  OwnedBlock staging(GlobalAlloc(GMEM_MOVEABLE, layout->pixel_bytes));
  if (staging.get() == nullptr) return FailWith(TWCC_LOWMEMORY);
  {
    // The lock lives in its own scope so that it is released before the block moves into
    // `staging_`.
    BlockLock target(staging.get());
    if (!target) return FailWith(TWCC_LOWMEMORY);
    const uint32_t rows = static_cast<uint32_t>(layout->header.biHeight);
    const uint32_t width = static_cast<uint32_t>(layout->header.biWidth);
    const bool rgb = layout->header.biBitCount == 24;
    for (uint32_t y = 0; y < rows; ++y) {
      // DIB rows are stored bottom-up, so output row 0 comes from stored row `rows - 1`.
      const BYTE* from = source.data() + layout->pixels_offset + (rows - 1 - y) * layout->row_bytes;
      BYTE* to = target.data() + y * layout->row_bytes;
      std::memcpy(to, from, layout->row_bytes);
      if (rgb) {
        // Blue and red trade places; 8-bit pixels are palette indices and stay as they are.
        for (uint32_t x = 0; x < width; ++x) std::swap(to[x * 3], to[x * 3 + 2]);
      }
    }
  }
  staging_ = std::move(staging);
  row_bytes_ = layout->row_bytes;
  width_ = static_cast<uint32_t>(layout->header.biWidth);
  height_ = static_cast<uint32_t>(layout->header.biHeight);
  staging_ready_ = true;
  return Succeed();
}

Reply MemoryTransfer::Next(TW_UINT16 msg, const PreparedImage& image, SourceWindow& window,
                           TW_IMAGEMEMXFER* xfer) {
  if (xfer == nullptr) return FailWith(TWCC_BADVALUE);
  if (all_rows_sent_) {
    xfer->BytesWritten = 0;
    Reset();
    window.RestoreIdleLook();
    return Succeed(TWRC_XFERDONE);
  }
  if (msg != MSG_GET) return FailWith(TWCC_BADPROTOCOL);
  // A call refused below for its buffer keeps the staged copy, so a retry carries on at the same
  // row.
  if (!staging_ready_) {
    const Reply staged = Stage(image);
    if (staged.result != TWRC_SUCCESS) return staged;
  }
  const TW_UINT32 length = xfer->Memory.Length;
  if (length < kMinMemoryBuffer || length > kMaxMemoryBuffer || xfer->Memory.TheMem == nullptr)
    return FailWith(TWCC_BADVALUE);

  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = row_bytes_;
  if (row_bytes_ > length) {
    ShowErrorBox(window.handle(), kBufferTooSmall);
    return FailWith(TWCC_BADVALUE);
  }
  xfer->Columns = width_;
  xfer->XOffset = 0;
  xfer->YOffset = bytes_sent_ / row_bytes_;
  if (!progress_range_set_) {
    window.SetProgressRange(0, static_cast<int>(height_));
    progress_range_set_ = true;
  }
  // With rows of 1920 bytes and a buffer of 65536, 34 rows fit; a picture of 480 rows takes 14
  // such strips, then one of 4, then the empty one.
  const uint32_t rows_fit = length / row_bytes_;
  const uint32_t rows_left = height_ - xfer->YOffset;
  xfer->Rows = rows_fit < rows_left ? rows_fit : rows_left;
  xfer->BytesWritten = xfer->Rows * row_bytes_;
  if (rows_left == 0) all_rows_sent_ = true;

  BlockLock staging(staging_.get());
  if (!staging) return FailWith(TWCC_LOWMEMORY);
  std::memcpy(xfer->Memory.TheMem, staging.data() + bytes_sent_, xfer->BytesWritten);
  bytes_sent_ += xfer->BytesWritten;
  window.SetProgressPosition(static_cast<int>(xfer->YOffset + xfer->Rows));
  return Succeed();
}

}  // namespace lumo::twain
