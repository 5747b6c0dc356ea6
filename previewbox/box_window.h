// The window class "OKR_FRAMEVIEW32" and what the exports do to the box.
#pragma once

#include "platform/ui/message.h"
#include "previewbox/box_state.h"

namespace lumo::previewbox {

// lParam: a movable global block holding a packed DIB, which the box copies. Result 1, or 0
// when the box is left without a picture.
constexpr UINT kSetPictureMessage = WM_USER + 105;

// Null when the class cannot be registered or the window not made (the parent is no window).
HWND CreateBoxWindow(HWND parent, int x, int y, PreviewArea area);
// Resizes the box around a new area, keeping its place.
void ResizeBox(PreviewArea area);
// Shows the state as it now is, on the next paint.
void RedrawBox();

}  // namespace lumo::previewbox
