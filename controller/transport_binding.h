// Finding, loading and binding the transport plug-in the user chose.
#pragma once

#include <cstdint>

#include "controller/controller_state.h"

namespace lumo::controller {

// Discovers the plug-ins, loads the one named by "Current Driver" (else the first), binds its
// entry points, passes on the thread permission and opens it into state.profile. On failure
// nothing stays loaded.
bool BindTransport(ControllerState& state, int32_t threadPermission);

}  // namespace lumo::controller
