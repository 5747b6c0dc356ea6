// Picture sizes as people name them: VGA 640 x 480, QVGA 320 x 240, 1/16 (of VGA) 160 x 120,
// CIF 352 x 288, QCIF 176 x 144; or written out as WIDTHxHEIGHT.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "integrations/client/format_request.h"

namespace lumo::capture {

// A name without regard to case, or WIDTHxHEIGHT with each side 1 to 4096.
std::optional<PictureSize> ParsePictureSize(std::string_view text);

// The size's name, or null when it has none.
const char* PictureSizeName(int32_t width, int32_t height);

}  // namespace lumo::capture
