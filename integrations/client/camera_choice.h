// How a client has the controller open one camera among several. The transport opens the first
// device number on which one of its profiles opens, and a channel opens for one owner at a
// time; so while the controller opens, the channels of the cameras numbered below the chosen one
// are held open and the transport passes them by. The user's transport settings are never
// touched (a process that dies mid-open leaves nothing changed, since its channels close with
// it), and every combination of models can be chosen, several of one model included. The one
// limit: a held camera is configured and takes its share of the bus, so a camera that has only
// isochronous settings may find too little left behind the held ones, and then it does not open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "integrations/client/camera_identity.h"
#include "integrations/client/controller_binding.h"

namespace lumo::capture {

enum class OpenFailure {
  kNone,
  kNoTransport,  // the transport plug-in does not load
  kNotPlugged,   // no camera has that number
  kUnreachable,  // no profile the transport's settings allow opens it (or it is in use)
  kDoesNotOpen,  // the controller did not open
  kOtherOpened,  // the transport's settings made it open another camera
};

// Opens the controller on camera `number`, the driver's device number, or without one on the
// camera the transport finds by itself. On success returns what opened, and the caller closes
// the controller; otherwise null with `*failure` and `*error` saying why, the controller closed.
std::optional<CameraIdentity> OpenCameraNumber(const ControllerBinding& controller,
                                               std::optional<int> number, int32_t threadPermission,
                                               OpenFailure* failure, std::string* error);

}  // namespace lumo::capture
