// Update regions: what needs painting, kept as one rectangle per window.
#pragma once

#include "platform/ui/window_manager.h"

namespace lumo::ui {

// Adds the client rectangle (null: all of it) to the window's update area and to its visible
// children's under it. Lock held.
void InvalidateLocked(Window& window, const RECT* clientRect, bool erase);
// Invalidates what the window covers in its parent (or, for a top-level, nothing).
void InvalidateCoveredLocked(const Window& window);
// Marks the frame for redrawing (caption text, activation).
void InvalidateFrameLocked(Window& window);
// Sends WM_PAINT to every window of the tree that needs it, parents first.
void PaintTree(HWND root);

}  // namespace lumo::ui
