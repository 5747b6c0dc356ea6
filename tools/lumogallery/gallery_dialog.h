// The gallery: one dialog with one of every control the system uses, a property sheet and a
// message box behind its buttons.
#pragma once

#include "platform/ui/dialog.h"

namespace lumo::gallery {

constexpr int kTakeButton = 1000;
constexpr int kTrackbar = 1011;
constexpr int kSheetButton = 1100;
constexpr int kMessageButton = 1101;

// Creates the gallery modeless at (x, y) on the screen. With `report`, every notification is
// written to standard output as "command <id> <code>" or "scroll <id> <code> <position>".
HWND CreateGallery(int x, int y, bool report);

}  // namespace lumo::gallery
