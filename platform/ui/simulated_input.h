// Input as a user's actions produce it. The X11 display feeds its events through the same
// functions, so tests drive windows exactly as a user would.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::ui {

enum class MouseButton { kLeft, kRight };

// Moves the pointer to (x, y) in screen coordinates: WM_SETCURSOR and WM_MOUSEMOVE are posted to
// the window under the pointer (or the capture window).
__attribute__((visibility("default"))) void SimulateMouseMove(int x, int y);
// Presses or releases a button at the pointer's position. A second press within the double-click
// time and distance on a CS_DBLCLKS window becomes a double click.
__attribute__((visibility("default"))) void SimulateMouseButton(MouseButton button, bool down);
// Moves to (clientX, clientY) of the window's client area and clicks the left button.
__attribute__((visibility("default"))) void SimulateClick(HWND window, int clientX, int clientY);
// A key press or release: WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is down or
// for Alt itself) posted to the focus window, or the active window when none has the focus.
__attribute__((visibility("default"))) void SimulateKey(int virtualKey, bool down);
// Press and release.
__attribute__((visibility("default"))) void SimulateKeyStroke(int virtualKey);
// Sets the state GetKeyState reports for a key without sending any message.
__attribute__((visibility("default"))) void SetKeyDown(int virtualKey, bool down);

}  // namespace lumo::ui
