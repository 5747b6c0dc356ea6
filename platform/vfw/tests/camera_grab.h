// Grabbing from the simulated camera through a capture window connected to LUMO95.DRV.
#pragma once

#include "platform/vfw/vfw.h"

namespace lumo::vfw_test {

// Grabs a frame that has come the whole way from the simulated camera on `port`. With the
// transport's reader thread a first grab sets the reader going and may come back before it has
// read anything, leaving the picture as it was; once the camera has begun a frame, a second grab
// gets it. False when a grab fails or the camera sends nothing for long.
bool GrabFrameFromCamera(HWND window, int port);

}  // namespace lumo::vfw_test
