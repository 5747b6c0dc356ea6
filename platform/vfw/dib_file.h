// A frame written as a BMP file: file header, the frame's header, its colour table, its rows.
#pragma once

#include <cstdint>

#include "platform/vfw/frame_format.h"

namespace lumo::vfw {

// Replaces the file at `path` (a system path). False when it cannot be written completely; a
// partly written file is removed.
bool SaveFrameAsBmp(const char* path, const FrameFormat& format, const uint8_t* pixels);

}  // namespace lumo::vfw
