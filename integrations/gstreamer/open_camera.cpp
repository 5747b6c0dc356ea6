/*
 * Opening takes a process-wide lock, refuses while another holder exists, loads the binding if no
 * earlier call did, and only then opens the camera. The held flag is set after the open succeeds,
 * so a failed attempt leaves the next caller free to try. Destroying the returned object closes
 * the plug-in and clears the flag under the same lock.
 */
#include "integrations/gstreamer/open_camera.h"

#include <mutex>

#include "integrations/client/camera_choice.h"

namespace lumo::gst {
namespace {

// The bridge's permission: the transport may run its reader thread (the Hi-Speed mode).
constexpr int32_t kThreadPermission = 1;

struct ProcessController {
  std::mutex mutex;
  bool held = false;
  // Loaded on first use and kept: the libraries stay loaded for the process anyway.
  std::unique_ptr<capture::ControllerBinding> binding;
};

ProcessController& TheController() {
  // Never deleted, so the mutex and the binding are still there for an OpenCamera destroyed late
  // in process exit.
  static ProcessController* controller = new ProcessController;
  return *controller;
}

}  // namespace

std::unique_ptr<OpenCamera> OpenCamera::Open(std::optional<int> number, Failure* failure,
                                             std::string* error) {
  ProcessController& process = TheController();
  std::lock_guard lock(process.mutex);
  if (process.held) {
    *failure = Failure::kBusy;
    *error =
        "the camera is already open in this process; the capture controller serves one "
        "client per process";
    return nullptr;
  }
  if (process.binding == nullptr) {
    // A failed load leaves the pointer null, so the next Open tries again.
    process.binding = capture::ControllerBinding::Load(error);
    if (process.binding == nullptr) {
      *failure = Failure::kLibraries;
      return nullptr;
    }
  }
  capture::OpenFailure why = capture::OpenFailure::kNone;
  if (!capture::OpenCameraNumber(*process.binding, number, kThreadPermission, &why, error)) {
    *failure = why == capture::OpenFailure::kNoTransport ? Failure::kLibraries : Failure::kNoCamera;
    return nullptr;
  }
  process.held = true;
  *failure = Failure::kNone;
  return std::unique_ptr<OpenCamera>(new OpenCamera(*process.binding));
}

OpenCamera::~OpenCamera() {
  ProcessController& process = TheController();
  std::lock_guard lock(process.mutex);
  // Closed under the lock and before the flag clears, so a waiting Open cannot start in between.
  controller_.ClosePlugIn();
  process.held = false;
}

}  // namespace lumo::gst
