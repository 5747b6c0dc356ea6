#include "integrations/sane/controller_session.h"

#include "integrations/client/camera_choice.h"
#include "integrations/sane/debug_log.h"

namespace lumo::sane {

namespace {

// What the bridge asks for: the transport may run its reader thread.
constexpr int32_t kThreadPermission = 1;
constexpr int32_t kReaderThreadInEffect = 2;

}  // namespace

// Only an open controller has a transport to answer.
bool ControllerInUse(const capture::ControllerBinding& controller) {
  int32_t mode = 0;
  return controller.TransDLLSystemInfo(kReaderThreadInEffect, &mode) == 1;
}

SANE_Status ControllerSession::Open(const capture::ControllerBinding& controller, int cameraNumber,
                                    std::unique_ptr<ControllerSession>* session) {
  if (ControllerInUse(controller)) {
    DebugLog(kDebugErrors, "the camera controller is open elsewhere in this program");
    return SANE_STATUS_DEVICE_BUSY;
  }
  capture::OpenFailure failure = capture::OpenFailure::kNone;
  std::string error;
  if (!capture::OpenCameraNumber(controller, cameraNumber, kThreadPermission, &failure, &error)) {
    // Another user of the controller may have come first.
    if (failure == capture::OpenFailure::kDoesNotOpen && ControllerInUse(controller)) {
      return SANE_STATUS_DEVICE_BUSY;
    }
    DebugLog(kDebugErrors, "%s", error.c_str());
    return SANE_STATUS_IO_ERROR;
  }
  session->reset(new ControllerSession(controller));
  return SANE_STATUS_GOOD;
}

ControllerSession::~ControllerSession() { controller_.ClosePlugIn(); }

}  // namespace lumo::sane
