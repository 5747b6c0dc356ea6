// Where windows are shown: headless (the default) or an X11 display.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::ui {

enum class DisplayKind { kHeadless, kX11 };

// Chosen at first use: X11 when LUMO_DISPLAY=x11, or when DISPLAY is set and LUMO_DISPLAY is not
// "headless", and the display opens; headless otherwise.
__attribute__((visibility("default"))) DisplayKind CurrentDisplay();

// The headless screen is 1024 x 768 unless LUMO_SCREEN ("WxH") or this says otherwise; an X11
// display reports its own size. Affects GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN).
__attribute__((visibility("default"))) void SetScreenSize(int width, int height);

}  // namespace lumo::ui
