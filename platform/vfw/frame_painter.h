// A frame drawn into a window's client area.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"
#include "platform/vfw/frame_format.h"

namespace lumo::vfw {

// Stretched over `client` when `scale` is set (nearest pixel, so no colour is invented);
// otherwise at its own size from the top left corner, the rest of the area black.
void PaintFrame(HDC dc, const RECT& client, const FrameFormat& format, const uint8_t* pixels,
                bool scale);

}  // namespace lumo::vfw
