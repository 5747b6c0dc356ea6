#include "integrations/sane/controller_session.h"

#include <algorithm>

#include "integrations/client/attached_cameras.h"
#include "integrations/client/camera_identity.h"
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

std::mutex& ChannelProbeLock() {
  static std::mutex lock;
  return lock;
}

SANE_Status ControllerSession::Open(const capture::ControllerBinding& controller, int cameraNumber,
                                    std::unique_ptr<ControllerSession>* session) {
  if (ControllerInUse(controller)) {
    DebugLog(kDebugErrors, "the camera controller is open elsewhere in this program");
    return SANE_STATUS_DEVICE_BUSY;
  }
  const std::lock_guard<std::mutex> lock(ChannelProbeLock());
  const std::vector<capture::AttachedCamera> cameras = capture::ListAttachedCameras();
  const auto camera = std::find_if(cameras.begin(), cameras.end(), [&](const auto& attached) {
    return attached.number == cameraNumber;
  });
  if (camera == cameras.end()) {
    DebugLog(kDebugErrors, "camera %d is not plugged in", cameraNumber);
    return SANE_STATUS_IO_ERROR;
  }
  {
    const capture::EarlierCamerasHeld earlier(cameras, cameraNumber);
    RECT picture{};
    if (controller.OpenPlugIn(&picture, kThreadPermission) == 0) {
      // Another user of the controller may have come first.
      if (ControllerInUse(controller)) return SANE_STATUS_DEVICE_BUSY;
      DebugLog(kDebugErrors, "camera %d does not open%s", cameraNumber,
               camera != cameras.begin() ? " while the cameras before it are held open" : "");
      return SANE_STATUS_IO_ERROR;
    }
  }
  session->reset(new ControllerSession(controller));
  // The transport's own settings may name a profile that this camera does not answer to.
  if (const std::string opened = capture::IdentifyCamera(controller).device;
      opened != camera->channel) {
    DebugLog(kDebugErrors, "the transport's settings opened %s instead of camera %d",
             opened.c_str(), cameraNumber);
    session->reset();
    return SANE_STATUS_IO_ERROR;
  }
  return SANE_STATUS_GOOD;
}

ControllerSession::~ControllerSession() { controller_.ClosePlugIn(); }

}  // namespace lumo::sane
