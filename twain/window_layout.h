// Where the main window puts the live video, the preview box and its controls, and how the
// preview box's selection reads in picture coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui_types.h"

namespace lumo::twain {

// The live capture window's box, in main-window client pixels.
constexpr int kLiveBoxX = 15;
constexpr int kLiveBoxY = 5;
constexpr int kLiveBoxWidth = 176;
constexpr int kLiveBoxHeight = 144;
// The preview box's place and the picture room it is centred in when the picture is smaller.
constexpr int kPreviewX = 196;
constexpr int kPreviewY = 5;
constexpr int kPreviewRoomWidth = 320;
constexpr int kPreviewRoomHeight = 240;

struct WindowRect {
  int x, y, width, height;
  bool operator==(const WindowRect&) const = default;
};

// The live window fitted into its box for a picture of srcWidth x srcHeight.
WindowRect FitLiveWindow(int srcWidth, int srcHeight);

// The preview box window's size for a preview of (width, height).
SIZE PreviewBoxSize(int width, int height);

struct PreviewLayout {
  int previewWidth, previewHeight;
  bool halfSize;
  POINT boxOrigin;
  SIZE client;  // the main window's client area
  SIZE outer;   // with the frame of `style`
};

// The layout for a picture of width x height on a screen of screenWidth x screenHeight, for a
// main window of `style`.
PreviewLayout LayoutForPicture(int width, int height, int screenWidth, int screenHeight,
                               DWORD style);

// A control's place for a client area whose right and bottom edges are `right` and `bottom`;
// false for an id the main window does not place.
bool ControlPlace(int id, int right, int bottom, WindowRect* place);

// The box's selection (left, top, right, bottom) in picture coordinates: doubled at half size.
struct PictureRect {
  int32_t left, top, right, bottom;
  bool operator==(const PictureRect&) const = default;
};
PictureRect SelectionInPicture(const int32_t selection[4], bool halfSize);

// `format` (string 34) filled with the corners and the size of `rect`.
std::string SelectionText(const char* format, const PictureRect& rect);

}  // namespace lumo::twain
