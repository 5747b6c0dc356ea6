/*
 * Opens the controller on one camera and hands back an owner whose destruction closes it again.
 * The owner is built only after the opening succeeded, so a failed attempt yields none.
 */
#include "tools/lumocap/open_camera.h"

#include <cstdlib>

#include "integrations/client/camera_choice.h"

namespace lumo::capture {

namespace {

// What the bridge asks for: the transport may run its reader thread.
constexpr int32_t kThreadPermission = 1;

}  // namespace

std::string PluggedBus() {
  const char* bus = std::getenv("LUMO_USB");
  return bus != nullptr && *bus != '\0' ? bus : "sim:L1";
}

std::unique_ptr<OpenCamera> OpenCamera::Open(const ControllerBinding& controller,
                                             std::optional<int> number, std::string* error) {
  OpenFailure failure = OpenFailure::kNone;
  std::optional<CameraIdentity> identity =
      OpenCameraNumber(controller, number, kThreadPermission, &failure, error);
  if (!identity) {
    // Without a number the camera was left to the transport, so the message adds the bus it looked
    // on: "sim:L1" when LUMO_USB is unset or empty.
    if (!number) *error += " (LUMO_USB=" + PluggedBus() + ")";
    return nullptr;
  }
  std::unique_ptr<OpenCamera> camera(new OpenCamera(controller));
  camera->open_ = true;
  camera->identity_ = std::move(*identity);
  return camera;
}

// Clearing open_ lets the destructor run after an explicit Close without closing the controller
// twice.
void OpenCamera::Close() {
  if (open_) controller_.ClosePlugIn();
  open_ = false;
}

}  // namespace lumo::capture
