// A device-independent bitmap read as 0x00RRGGBB pixels: its header checked once, its colour
// table resolved once, and one reader per depth, so that every call that takes DIB rows
// (CreateDIBitmap, StretchDIBits, SetDIBitsToDevice) converts them the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ui/gdi_objects.h"

namespace lumo::ui {

class DibSource {
 public:
  // Largest width and height taken, as for the layer's own bitmaps.
  static constexpr int64_t kMaxExtent = 16384;

  // False for what cannot be read: a short header, an extent out of range, a depth other than
  // 1, 4, 8, 16, 24 or 32, a compression other than BI_RGB (or BI_BITFIELDS at 16 and 32 bits),
  // or a colour use other than DIB_RGB_COLORS and DIB_PAL_COLORS. `dc` (may be null) gives the
  // palette DIB_PAL_COLORS indexes. GDI lock held.
  bool Open(const BITMAPINFO* info, UINT usage, const DeviceContext* dc);

  int width() const { return width_; }
  int height() const { return height_; }
  bool top_down() const { return top_down_; }
  size_t stride() const { return stride_; }

  // Calls `use` with the reader for this bitmap's depth: reader(row, x) is pixel x of a row as
  // it lies in memory. Chosen once per call, so the pixel loop has no depth test in it.
  template <typename Use>
  void WithReader(Use&& use) const;

 private:
  enum class Layout {
    kIndexed1,
    kIndexed4,
    kIndexed8,
    kRgb555,
    kMasked16,
    kRgb24,
    kRgb32,
    kMasked32
  };

  static uint32_t Channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
  }
  uint32_t Masked(uint32_t value) const {
    return (Channel(value, masks_[0]) << 16) | (Channel(value, masks_[1]) << 8) |
           Channel(value, masks_[2]);
  }

  Layout layout_ = Layout::kRgb24;
  int width_ = 0;
  int height_ = 0;
  bool top_down_ = false;
  size_t stride_ = 0;
  uint32_t masks_[3] = {};
  std::array<uint32_t, 256> table_{};
};

template <typename Use>
void DibSource::WithReader(Use&& use) const {
  const uint32_t* table = table_.data();
  switch (layout_) {
    case Layout::kIndexed1:
      use([table](const uint8_t* row, int64_t x) {
        return table[(row[x >> 3] >> (7 - (x & 7))) & 1];
      });
      break;
    case Layout::kIndexed4:
      use([table](const uint8_t* row, int64_t x) {
        return table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
      });
      break;
    case Layout::kIndexed8:
      use([table](const uint8_t* row, int64_t x) { return table[row[x]]; });
      break;
    case Layout::kRgb555:
      // Widened the way the system itself widens 5-5-5: value << 3.
      use([](const uint8_t* row, int64_t x) {
        const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
        return (((v >> 10) & 0x1F) << 19) | (((v >> 5) & 0x1F) << 11) | ((v & 0x1F) << 3);
      });
      break;
    case Layout::kMasked16:
      use([this](const uint8_t* row, int64_t x) {
        return Masked(row[2 * x] | (uint32_t{row[2 * x + 1]} << 8));
      });
      break;
    case Layout::kRgb24:
      use([](const uint8_t* row, int64_t x) {
        const uint8_t* q = row + 3 * x;
        return (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
      });
      break;
    case Layout::kRgb32:
      use([](const uint8_t* row, int64_t x) {
        uint32_t v;
        memcpy(&v, row + 4 * x, 4);
        return v & 0xFFFFFF;
      });
      break;
    case Layout::kMasked32:
      use([this](const uint8_t* row, int64_t x) {
        uint32_t v;
        memcpy(&v, row + 4 * x, 4);
        return Masked(v);
      });
      break;
  }
}

}  // namespace lumo::ui
