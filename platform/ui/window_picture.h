// Pictures of windows, in either display.
#pragma once

#include <string>

#include "platform/ui/ui_types.h"

namespace lumo::ui {

// Paints whatever is pending in the window's tree (on the window's own thread) and writes the
// window, frame included, as a PNG file. False when the window is not a window or the file
// cannot be written.
__attribute__((visibility("default"))) bool SaveWindowPng(HWND window, const std::string& path);

}  // namespace lumo::ui
