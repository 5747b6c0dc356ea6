// The main window's and the device dialog's templates and the button pictures, for the
// resource module's table.
#pragma once

#include <cstdint>

#include "platform/base/module_info.h"

namespace lumo::twain {

extern const LumoResource kWindowResources[];
extern const uint32_t kWindowResourceCount;

}  // namespace lumo::twain
