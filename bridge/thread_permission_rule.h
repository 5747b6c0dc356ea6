// When the bridge grants the transport its reader thread whatever the 16-bit caller asked:
// on Windows 98 (the 95/98 family, version 4.10, builds above 1690) for cameras of the
// luminance/colour-difference type.
#pragma once

#include <cstdint>

#include "platform/base/version.h"

namespace lumo::bridge {

bool PlatformGrantsThreadPermission(const OSVERSIONINFOA& version, int32_t cfaType);

}  // namespace lumo::bridge
