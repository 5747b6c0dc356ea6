#include "tools/lumocap/open_camera.h"

#include <cstdlib>

#include "integrations/client/camera_choice.h"
#include "integrations/client/transport_settings.h"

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
  std::optional<std::string> expectedChannel;
  std::unique_ptr<ScopedProfileChoice> held;
  if (number) {
    const std::unique_ptr<TransportLibrary> transport = TransportLibrary::Load();
    if (!transport) {
      *error = "cannot load the transport plug-in to choose a camera";
      return nullptr;
    }
    const std::vector<TransportProfile> profiles = ReadTransportProfiles(transport->module());
    const std::vector<ListedCamera> cameras = ListCameras(profiles, ReadTransportScan());
    const std::optional<CameraChoice> choice = ChooseCamera(cameras, *number, profiles, error);
    if (!choice) return nullptr;
    expectedChannel = choice->camera->channel;
    if (choice->profile) {
      held = ScopedProfileChoice::Make(*choice->profile, error);
      if (!held) return nullptr;
    }
  }

  std::unique_ptr<OpenCamera> camera(new OpenCamera(controller));
  RECT picture{};
  camera->open_ = controller.OpenPlugIn(&picture, kThreadPermission) != 0;
  held.reset();  // the transport has read its settings
  if (!camera->open_) {
    *error = number ? "camera " + std::to_string(*number) + " does not open"
                    : "no camera found (LUMO_USB=" + PluggedBus() + ")";
    return nullptr;
  }
  camera->identity_ = IdentifyCamera(controller);
  if (expectedChannel && camera->identity_.device != *expectedChannel) {
    *error = "camera " + std::to_string(*number) + " was not the one that opened (" +
             camera->identity_.device + ")";
    return nullptr;
  }
  return camera;
}

void OpenCamera::Close() {
  if (open_) controller_.ClosePlugIn();
  open_ = false;
}

}  // namespace lumo::capture
