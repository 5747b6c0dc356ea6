// The table of module records behind HMODULE values, shared by the module and resource calls.
#pragma once

#include "platform/base/module_info.h"

namespace lumo::base {

// The module's info block, or null when `module` is not a live record or carries no table.
// `valid` tells the two apart.
const LumoModuleInfo* ModuleInfoOf(HMODULE module, bool* valid);

}  // namespace lumo::base
