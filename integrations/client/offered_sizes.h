// The picture sizes the open camera offers, as the Video Format dialog lists them.
#pragma once

#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/client/format_request.h"

namespace lumo::capture {

// In the controller's order, each named "WIDTHxHEIGHT"; only while the controller is open.
std::vector<PictureSize> OfferedSizes(const ControllerBinding& controller);

}  // namespace lumo::capture
