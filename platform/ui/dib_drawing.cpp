// DIB rows drawn straight onto a context, stretched or not, without a bitmap in between.
#include <climits>
#include <cstdlib>

#include "platform/ui/dib_source.h"
#include "platform/ui/raster.h"

using namespace lumo::ui;

namespace {

// The source rectangle as rows counted from the top, keeping its direction: the origin of a
// bottom-up DIB is its lower-left corner.
void FromTop(const DibSource& source, int64_t& sy, int64_t sh) {
  if (source.top_down()) return;
  const int64_t low = sh < 0 ? sy + sh : sy;
  // With height 100, sy = 10 and sh = 20 give top = 70, so rows 70 to 89 are read. A mirrored sy =
  // 30, sh = -20 covers the same rows: top is 70 again, and sy becomes 90, from where the negative
  // height runs upwards.
  const int64_t top = source.height() - low - std::llabs(sh);
  sy = sh < 0 ? top + (-sh) : top;
}

// Draws the rows memory rows [firstRow, firstRow + rowCount) of `bits` hold.
void Draw(DeviceContext& dc, const DibSource& source, const uint8_t* bits, int64_t firstRow,
          int64_t rowCount, RECT to, int64_t sx, int64_t sy, int64_t sw, int64_t sh, DWORD rop) {
  FromTop(source, sy, sh);
  const int64_t height = source.height();
  const bool topDown = source.top_down();
  const size_t stride = source.stride();
  // Maps an image row, counted from the top, to its bytes, or to null when `bits` does not hold
  // it. For a bottom-up DIB of height 100 with firstRow 20 and rowCount 10, row 79 is the first
  // held row and row 70 the last.
  auto rowOf = [=](int64_t y) -> const uint8_t* {
    const int64_t memoryRow = (topDown ? y : height - 1 - y) - firstRow;
    if (memoryRow < 0 || memoryRow >= rowCount) return nullptr;
    return bits + static_cast<size_t>(memoryRow) * stride;
  };
  source.WithReader([&](auto pixel) {
    StretchRows(dc, to, source.width(), height, sx, sy, sw, sh, rop, rowOf, pixel);
  });
}

// Callers add in 64 bits and test the sum here, so that the right and bottom edges of the RECT
// cannot overflow.
bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

// `bits` must hold the whole DIB, so Draw gets every row from 0 to the height.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  if (!bits || !info) return 0;
  if (!FitsInt(int64_t{x} + width) || !FitsInt(int64_t{y} + height)) return 0;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  DibSource source;
  if (!c || !source.Open(info, usage, c.get())) return 0;
  // Only zero extents are refused; negative ones go on to Draw with their sign.
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return 0;
  Draw(*c, source, static_cast<const uint8_t*>(bits), 0, source.height(),
       RECT{x, y, x + width, y + height}, sx, sy, sourceWidth, sourceHeight, rop);
  // The requested source height without its sign, whatever clipping did: -40 returns 40.
  return static_cast<int>(std::llabs(int64_t{sourceHeight}));
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  if (!bits || !info || width > INT_MAX || height > INT_MAX) return 0;
  if (!FitsInt(int64_t{x} + width) || !FitsInt(int64_t{y} + height)) return 0;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  DibSource source;
  if (!c || !source.Open(info, usage, c.get())) return 0;
  // Keeps the subtraction below positive.
  if (startScan >= static_cast<UINT>(source.height())) return 0;
  const int64_t held = std::min<int64_t>(lines, source.height() - int64_t{startScan});
  if (held == 0) return 0;
  const auto w = static_cast<LONG>(width);
  const auto h = static_cast<LONG>(height);
  // Source and target have the same size, so nothing is scaled.
  Draw(*c, source, static_cast<const uint8_t*>(bits), startScan, held, RECT{x, y, x + w, y + h}, sx,
       sy, w, h, SRCCOPY);
  return static_cast<int>(held);
}
