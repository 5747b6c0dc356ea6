// What the open camera is: the driver channel the transport opened and the name of the device
// profile it chose, found by matching the camera's first size-table row and channel against the
// profile table in the transport's string table.
#pragma once

#include <string>

#include "integrations/client/controller_binding.h"

namespace lumo::capture {

struct CameraIdentity {
  std::string device;   // the channel path, empty when the transport does not report it
  std::string profile;  // the profile's model name, "unknown" when no profile matches
};

// Only while the controller is open.
CameraIdentity IdentifyCamera(const ControllerBinding& controller);

}  // namespace lumo::capture
