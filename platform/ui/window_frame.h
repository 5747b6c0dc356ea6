// The non-client area in the classic look: borders, edges and the caption bar.
#pragma once

#include "platform/ui/window_manager.h"

namespace lumo::ui {

struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int caption = 0;  // part of `top`
};

FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle);
// Draws the frame of `window` into its root's surface. Lock held.
void DrawFrameLocked(const Window& window, bool active);
// Where on the window (its own coordinates) the caption's close box is; empty when none.
RECT CloseBoxLocked(const Window& window);

}  // namespace lumo::ui
