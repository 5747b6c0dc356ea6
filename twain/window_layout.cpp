/*
 * Computes positions and sizes for the main window without creating or moving any window.
 * LayoutForPicture sizes the window around the preview box, halving the picture when the frame
 * would exceed the screen, and the client size it finds supplies the edges that ControlPlace
 * measures from. Its halfSize flag must go on to SelectionInPicture, which turns a selection in
 * the preview back into picture pixels for SelectionText.
 */
#include "twain/window_layout.h"

#include <algorithm>
#include <array>

#include "platform/ui/window.h"
#include "twain/preview_box.h"

namespace lumo::twain {

namespace {

// What the client area has beyond the preview box, in width and in height.
constexpr int kClientExtraWidth = 201;
constexpr int kClientExtraHeight = 30;

// Where a control stands; negative x or y count from the right or bottom edge, a negative width
// leaves that much room to the right edge.
struct ControlTableEntry {
  int id, x, y, width, height;
};
// Ids 1004 and 1018 share one rectangle. The array size is written out, so a new row needs a
// larger number, while a removed row would leave an entry of zeros at the end.
constexpr std::array<ControlTableEntry, 15> kControlTable{{
    {1004, -185, -20, 180, 15},
    {1018, -185, -20, 180, 15},
    {1015, -335, -20, 150, 15},
    {1014, 5, -20, -340, 15},
    {1000, 55, 199, 40, 40},
    {1009, 95, 199, 40, 40},
    {1005, 151, 199, 40, 40},
    {1001, 35, 199, 20, 19},
    {1008, 15, 199, 20, 19},
    {1002, 15, 154, 40, 40},
    {1003, 55, 154, 40, 40},
    {1011, 95, 154, 40, 40},
    {1020, 151, 154, 40, 40},
    {1022, 35, 220, 20, 19},
    {1023, 15, 220, 20, 19},
}};

// The box is reckoned for at least the 320 x 240 room, so a small picture does not shrink the
// window. The client size goes out through `client`, the size with the frame is returned.
SIZE WindowSizeFor(int width, int height, DWORD style, SIZE* client) {
  const SIZE box =
      PreviewBoxSize(std::max(width, kPreviewRoomWidth), std::max(height, kPreviewRoomHeight));
  *client = SIZE{box.cx + kClientExtraWidth, box.cy + kClientExtraHeight};
  RECT outer{0, 0, client->cx, client->cy};
  AdjustWindowRect(&outer, style, FALSE);
  // The frame moves left and top below zero, so the size is the difference of the edges, not right
  // and bottom alone.
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace

WindowRect FitLiveWindow(int srcWidth, int srcHeight) {
  int x = 0, y = 0, width = srcWidth, height = srcHeight;
  if (srcWidth == kLiveBoxWidth && srcHeight == kLiveBoxHeight) {
    // Fills the box as it is.
  } else if (srcWidth > kLiveBoxWidth || srcHeight > kLiveBoxHeight) {
    // The side with the larger overflow in pixels is set to the box and the other follows in
    // proportion; equal overflows go to the height. As ratios are not compared, the other side can
    // come out slightly too large: 300 x 250 gives 176 x 146, and y becomes -1.
    if (srcHeight - kLiveBoxHeight < srcWidth - kLiveBoxWidth) {
      width = kLiveBoxWidth;
      height = static_cast<int>(static_cast<float>(srcHeight) *
                                (static_cast<float>(kLiveBoxWidth) / static_cast<float>(srcWidth)));
      y = (kLiveBoxHeight - height) / 2;
    } else {
      height = kLiveBoxHeight;
      width = static_cast<int>(static_cast<float>(srcWidth) * (static_cast<float>(kLiveBoxHeight) /
                                                               static_cast<float>(srcHeight)));
      x = (kLiveBoxWidth - width) / 2;
    }
  } else {
    // Neither side exceeds the box here, so neither offset is negative: 160 x 120 gives 8 and 12.
    x = (kLiveBoxWidth - srcWidth) / 2;
    y = (kLiveBoxHeight - srcHeight) / 2;
  }
  return {kLiveBoxX + x, kLiveBoxY + y, width, height};
}

SIZE PreviewBoxSize(int width, int height) {
  int32_t cx = 0, cy = 0;
  pvbCalcWindowSize(width, height, &cx, &cy);
  return SIZE{cx, cy};
}

PreviewLayout LayoutForPicture(int width, int height, int screenWidth, int screenHeight,
                               DWORD style) {
  PreviewLayout layout{width, height, false, {kPreviewX, kPreviewY}, {}, {}};
  // One side beyond the room is enough to keep the box at its fixed origin, even if the other side
  // is small.
  if (width > kPreviewRoomWidth || height > kPreviewRoomHeight) {
    layout.outer = WindowSizeFor(width, height, style, &layout.client);
    // The window with its frame is compared, not the picture. Halving is done once and rounds
    // down, and the window is then sized again for the halved preview.
    if (layout.outer.cx > screenWidth || layout.outer.cy > screenHeight) {
      layout.previewWidth = width / 2;
      layout.previewHeight = height / 2;
      layout.halfSize = true;
      layout.outer =
          WindowSizeFor(layout.previewWidth, layout.previewHeight, style, &layout.client);
    }
    return layout;
  }
  layout.outer = WindowSizeFor(width, height, style, &layout.client);
  const SIZE room = PreviewBoxSize(kPreviewRoomWidth, kPreviewRoomHeight);
  const SIZE box = PreviewBoxSize(width, height);
  // Both boxes include the same surroundings, so half their difference centres the picture in the
  // room.
  layout.boxOrigin = POINT{kPreviewX + (room.cx - box.cx) / 2, kPreviewY + (room.cy - box.cy) / 2};
  return layout;
}

bool ControlPlace(int id, int right, int bottom, WindowRect* place) {
  for (const ControlTableEntry& entry : kControlTable) {
    if (entry.id != id) continue;
    *place = WindowRect{entry.x < 0 ? right + entry.x : entry.x,
                        entry.y < 0 ? bottom + entry.y : entry.y,
                        entry.width < 0 ? right + entry.width : entry.width, entry.height};
    return true;
  }
  // `place` is left untouched for an unknown id.
  return false;
}

PictureRect SelectionInPicture(const int32_t selection[4], bool halfSize) {
  if (!halfSize) return {selection[0], selection[1], selection[2], selection[3]};
  // Right and bottom are inclusive, so they take the second pixel of the doubled pair: 19 becomes
  // 39, not 38.
  return {selection[0] * 2, selection[1] * 2, selection[2] * 2 + 1, selection[3] * 2 + 1};
}

// The format comes from the resource module, which may be a language library: only %d and %%
// are expanded, so no text it carries can read past the six numbers.
std::string SelectionText(const char* format, const PictureRect& rect) {
  const std::array<int32_t, 6> values{rect.left,
                                      rect.top,
                                      rect.right,
                                      rect.bottom,
                                      rect.right - rect.left + 1,
                                      rect.bottom - rect.top + 1};
  // `next` counts the numbers used so far. A % at the very end sees the terminator as its next
  // character and is copied as text.
  std::string text;
  size_t next = 0;
  for (const char* c = format; *c != '\0'; ++c) {
    // Once the six numbers are used up, a further %d falls to the last branch and is copied
    // character by character.
    if (c[0] == '%' && c[1] == 'd' && next < values.size()) {
      text += std::to_string(values[next++]);
      ++c;
    } else if (c[0] == '%' && c[1] == '%') {
      text += '%';
      ++c;
    } else {
      text += *c;
    }
  }
  return text;
}

}  // namespace lumo::twain
