#include "integrations/client/camera_choice.h"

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

}  // namespace

std::optional<CameraChoice> ChooseCamera(const std::vector<ListedCamera>& cameras, int number,
                                         const std::vector<TransportProfile>& profiles,
                                         std::string* error) {
  const ListedCamera* chosen = nullptr;
  const ListedCamera* transportsOwn = nullptr;
  for (const ListedCamera& camera : cameras) {
    if (camera.number == number) chosen = &camera;
    if (transportsOwn == nullptr && camera.Reachable()) transportsOwn = &camera;
  }
  if (chosen == nullptr) {
    *error = "no camera " + std::to_string(number) +
             (cameras.empty() ? std::string(" (no camera is plugged)")
                              : " (plugged: " + Numbers(cameras) + ")");
    return std::nullopt;
  }
  if (!chosen->Reachable()) {
    *error = "camera " + std::to_string(number) +
             " opens with none of the profiles the transport's settings allow";
    return std::nullopt;
  }
  if (chosen == transportsOwn) return CameraChoice{chosen, std::nullopt};

  // Held to one profile, the transport still opens the first camera whose channel it names.
  const TransportProfile& profile = profiles[static_cast<size_t>(chosen->profile)];
  for (const ListedCamera& camera : cameras) {
    if (&camera == chosen) break;
    if (camera.Reachable() && camera.channel == profile.ChannelPath(camera.number)) {
      *error = "camera " + std::to_string(number) + " cannot be chosen: the transport opens " +
               "camera " + std::to_string(camera.number) + " (" + camera.model +
               ", the same channel) first";
      return std::nullopt;
    }
  }
  return CameraChoice{chosen, chosen->profile};
}

}  // namespace lumo::capture
