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
// What the frame of a window is drawn from, read under the window lock and drawn after it is
// released: the frame's text goes through pango under the GDI lock, and the window lock is never
// held while the GDI lock is taken. `caption` is the window's own copy, kept by `window`; it
// holds until the next look at the same window's frame, which is taken on the window's thread.
struct FrameLook {
  WindowPtr window;
  std::shared_ptr<Surface> target;  // the root's surface; null when there is nothing to draw on
  POINT origin{};
  RECT clip{};
  LONG width = 0;
  LONG height = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::string_view caption;
  RECT close_box{};
  bool active = false;
};
// Marks the root as needing to be shown again. Lock held.
FrameLook FrameLookLocked(Window& window, bool active);
// Draws the frame into the root's surface; takes the GDI lock. Window lock not held.
void DrawFrame(const FrameLook& look);
// Where on the window (its own coordinates) the caption's close box is; empty when none.
RECT CloseBoxLocked(const Window& window);

}  // namespace lumo::ui
