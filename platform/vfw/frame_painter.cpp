/*
 * Draws a frame with one StretchDIBits call, giving GDI a header and grey table built on the
 * stack, then fills what the picture leaves uncovered with black.
 */
#include "platform/vfw/frame_painter.h"

#include <algorithm>
#include <array>

#include "platform/ui/gdi.h"

namespace lumo::vfw {
namespace {

// A frame's header with the colour table its 8-bit grey levels stand for.
struct FrameInfo {
  BITMAPINFOHEADER header;
  // Must directly follow the header, where GDI looks for an 8-bit bitmap's colours; 16-bit and
  // 24-bit frames leave it unused.
  std::array<RGBQUAD, kGreyLevels> colours;
};

constexpr std::array<RGBQUAD, kGreyLevels> kGreyTable = [] {
  std::array<RGBQUAD, kGreyLevels> table{};
  for (uint32_t i = 0; i < kGreyLevels; ++i) {
    const auto level = static_cast<BYTE>(i);
    table[i] = RGBQUAD{level, level, level, 0};
  }
  return table;
}();

}  // namespace

void PaintFrame(HDC dc, const RECT& client, const FrameFormat& format, const uint8_t* pixels,
                bool scale) {
  const LONG areaWidth = client.right - client.left;
  const LONG areaHeight = client.bottom - client.top;
  if (areaWidth <= 0 || areaHeight <= 0) return;
  const LONG frameWidth = format.header.biWidth;
  const LONG frameHeight = format.header.biHeight;
  // Unscaled, a 320 by 240 frame in a 400 by 100 area shows 320 by 100 pixels, and its source rows
  // start at 240 - 100 = 140 from the bottom, which selects the top 100.
  const LONG shownWidth = scale ? areaWidth : std::min(areaWidth, frameWidth);
  const LONG shownHeight = scale ? areaHeight : std::min(areaHeight, frameHeight);
  FrameInfo info{format.header, kGreyTable};
  const auto* bitmap = reinterpret_cast<const BITMAPINFO*>(&info);
  if (scale) {
    StretchDIBits(dc, client.left, client.top, areaWidth, areaHeight, 0, 0, frameWidth, frameHeight,
                  pixels, bitmap, DIB_RGB_COLORS, SRCCOPY);
  } else {
    // The frame's top left part; a bottom-up frame counts its rows from the bottom.
    StretchDIBits(dc, client.left, client.top, shownWidth, shownHeight, 0,
                  frameHeight - shownHeight, shownWidth, shownHeight, pixels, bitmap,
                  DIB_RGB_COLORS, SRCCOPY);
  }
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT right{client.left + shownWidth, client.top, client.right, client.bottom};
  const RECT below{client.left, client.top + shownHeight, client.left + shownWidth, client.bottom};
  // The strip below ends at shownWidth, so the two never overlap; when scaling, both are empty.
  if (right.left < right.right) FillRect(dc, &right, black);
  if (below.top < below.bottom) FillRect(dc, &below, black);
}

}  // namespace lumo::vfw
