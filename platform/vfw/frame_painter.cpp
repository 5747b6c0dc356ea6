// Pixels go to the context one at a time: the drawing layer has no call that takes rows of a
// device-independent bitmap into an existing bitmap, and making a bitmap per frame would
// allocate per frame.
#include "platform/vfw/frame_painter.h"

#include <algorithm>

#include "platform/ui/gdi.h"

namespace lumo::vfw {
namespace {

// The colour of pixel (x, y), counted from the top left corner.
COLORREF FramePixel(const FrameFormat& format, const uint8_t* pixels, uint32_t x, uint32_t y) {
  const uint32_t height = static_cast<uint32_t>(format.header.biHeight);
  const uint8_t* row = pixels + static_cast<size_t>(height - 1 - y) * format.stride;
  switch (format.header.biBitCount) {
    case 8:
      return RGB(row[x], row[x], row[x]);
    case 16: {
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      return RGB(static_cast<BYTE>(((v >> 10) & 0x1F) << 3),
                 static_cast<BYTE>(((v >> 5) & 0x1F) << 3), static_cast<BYTE>((v & 0x1F) << 3));
    }
    default:
      return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
}

}  // namespace

void PaintFrame(HDC dc, const RECT& client, const FrameFormat& format, const uint8_t* pixels,
                bool scale) {
  const LONG areaWidth = client.right - client.left;
  const LONG areaHeight = client.bottom - client.top;
  if (areaWidth <= 0 || areaHeight <= 0) return;
  const LONG frameWidth = format.header.biWidth;
  const LONG frameHeight = format.header.biHeight;
  const LONG shownWidth = scale ? areaWidth : std::min(areaWidth, frameWidth);
  const LONG shownHeight = scale ? areaHeight : std::min(areaHeight, frameHeight);
  for (LONG y = 0; y < shownHeight; ++y) {
    const auto sourceY = static_cast<uint32_t>(scale ? y * frameHeight / areaHeight : y);
    for (LONG x = 0; x < shownWidth; ++x) {
      const auto sourceX = static_cast<uint32_t>(scale ? x * frameWidth / areaWidth : x);
      SetPixel(dc, client.left + x, client.top + y, FramePixel(format, pixels, sourceX, sourceY));
    }
  }
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT right{client.left + shownWidth, client.top, client.right, client.bottom};
  const RECT below{client.left, client.top + shownHeight, client.left + shownWidth, client.bottom};
  if (right.left < right.right) FillRect(dc, &right, black);
  if (below.top < below.bottom) FillRect(dc, &below, black);
}

}  // namespace lumo::vfw
