/*
 * Opens the controller on a requested device number, although OpenPlugIn takes no such number. A
 * listing made under ChannelProbeLock() finds the camera and the channel it should open on. The
 * reachable cameras before it are then held open just while the controller opens, and
 * IdentifyCamera confirms afterwards which channel was taken. A mismatch closes the controller
 * again, so a failure does not leave it open.
 */
#include "integrations/client/camera_choice.h"

#include <algorithm>
#include <vector>

#include "integrations/client/camera_list.h"
#include "integrations/client/channel_handle.h"

namespace lumo::capture {

namespace {

std::string Numbers(const std::vector<ListedCamera>& cameras) {
  std::string numbers;
  for (const ListedCamera& camera : cameras) {
    if (!numbers.empty()) numbers += ", ";
    numbers += std::to_string(camera.number);
  }
  return numbers;
}

std::optional<CameraIdentity> Fail(OpenFailure kind, std::string text, OpenFailure* failure,
                                   std::string* error) {
  *failure = kind;
  *error = std::move(text);
  return std::nullopt;
}

bool OpenController(const ControllerBinding& controller, int32_t threadPermission) {
  RECT picture{};
  return controller.OpenPlugIn(&picture, threadPermission) != 0;
}

}  // namespace

std::optional<CameraIdentity> OpenCameraNumber(const ControllerBinding& controller,
                                               std::optional<int> number, int32_t threadPermission,
                                               OpenFailure* failure, std::string* error) {
  *failure = OpenFailure::kNone;
  // Without a number the transport's own scan decides, so nothing is listed, held or compared.
  if (!number) {
    if (!OpenController(controller, threadPermission)) {
      return Fail(OpenFailure::kDoesNotOpen, "no camera found", failure, error);
    }
    return IdentifyCamera(controller);
  }
  const std::unique_ptr<TransportLibrary> transport = TransportLibrary::Load();
  if (!transport) {
    return Fail(OpenFailure::kNoTransport, "cannot load the transport plug-in to choose a camera",
                failure, error);
  }
  const std::vector<TransportProfile> profiles = ReadTransportProfiles(transport->module());
  const TransportScan scan = ReadTransportScan();
  const std::string name = "camera " + std::to_string(*number);
  // Kept until the function returns: the listing, the held channels and the controller's open must
  // be one step to other threads that take this lock, or the channels found here could change
  // hands in between.
  const std::lock_guard<std::mutex> lock(ChannelProbeLock());
  const std::vector<ListedCamera> cameras = ListCameras(profiles, scan);
  const auto chosen = std::find_if(cameras.begin(), cameras.end(),
                                   [&](const ListedCamera& c) { return c.number == *number; });
  if (chosen == cameras.end()) {
    return Fail(OpenFailure::kNotPlugged,
                "no " + name +
                    (cameras.empty() ? std::string(" (no camera is plugged)")
                                     : " (plugged: " + Numbers(cameras) + ")"),
                failure, error);
  }
  if (!chosen->Reachable()) {
    return Fail(OpenFailure::kUnreachable,
                name + " opens with none of the profiles the transport's settings allow", failure,
                error);
  }
  bool opened = false;
  bool held = false;
  {
    // A camera that no profile opens is passed by the transport anyway.
    std::vector<ChannelHandle> earlier;
    // The list ascends by device number, so this visits just the lower ones: with 0, 1 and 3
    // plugged and 3 chosen, 0 and 1 are held.
    for (auto camera = cameras.begin(); camera != chosen; ++camera) {
      if (!camera->Reachable()) continue;
      ChannelHandle channel(camera->channel);
      held = held || channel.IsOpen();
      // The move leaves the local handle invalid, so its destructor does not close the channel
      // that `earlier` now owns.
      if (channel.IsOpen()) earlier.push_back(std::move(channel));
    }
    // Must stay inside this scope: the held channels close at its end, and by then the controller
    // has made its choice.
    opened = OpenController(controller, threadPermission);
  }
  if (!opened) {
    return Fail(OpenFailure::kDoesNotOpen,
                name + " does not open" +
                    (held ? " while the cameras before it are held open (too little of the bus "
                            "may be left for it)"
                          : ""),
                failure, error);
  }
  CameraIdentity identity = IdentifyCamera(controller);
  // An empty device, when the report names none, counts as a mismatch too.
  if (identity.device != chosen->channel) {
    controller.ClosePlugIn();
    return Fail(OpenFailure::kOtherOpened,
                name + " was not the one that opened (" + identity.device + ")", failure, error);
  }
  return identity;
}

}  // namespace lumo::capture
