// Descriptors of the caller's pixel arrays: the raw frame and the destination. They only point
// at the caller's memory and never own it, so releasing them never frees a caller's buffer.
#pragma once

#include <cstdint>

#include "common/size_table_entry.h"

namespace lumo::colour {

class CSRaster {
 public:
  virtual ~CSRaster() = default;

  virtual void SetSize(int32_t width, int32_t height);
  // Counts above 8 that are not whole bytes are stored raised to the next multiple of 8.
  void SetBitCount(int32_t bitCount);
  void Attach(uint8_t* pixels) { pixels_ = pixels; }

  uint8_t* pixels() const { return pixels_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  int32_t storedBitCount() const { return storedBitCount_; }

 private:
  void UpdateStride();

  uint8_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t storedBitCount_ = 0;
  int32_t stride_ = 0;
};

// The raw frame, with its completed geometry and the black level measured on it.
class CSFrame : public CSRaster {
 public:
  void SetGeometry(const SizeTableEntry& geometry) { geometry_ = geometry; }
  const SizeTableEntry& geometry() const { return geometry_; }
  // Eight times the mean of the black column over the picture lines but the last.
  void MeasureBlackLevel();
  int32_t blk8() const { return blk8_; }

 private:
  SizeTableEntry geometry_{};
  int32_t blk8_ = 0;
};

// The destination: rows of whole 4-pixel groups.
class CSImage : public CSRaster {
 public:
  void SetSize(int32_t width, int32_t height) override;
};

}  // namespace lumo::colour
