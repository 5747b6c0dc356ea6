// How a client makes the transport open one camera among several. The transport opens the first
// device number on which one of its profiles opens; its settings can only narrow the profiles it
// tries. So a camera is chosen by naming its profile for the open, which works unless a camera
// with a lower number opens with that profile too: then the transport cannot be made to choose
// it, and the client says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "integrations/client/camera_list.h"

namespace lumo::capture {

struct CameraChoice {
  const ListedCamera* camera = nullptr;
  // The profile to hold for the open (ScopedProfileChoice); empty when the transport picks this
  // camera by itself.
  std::optional<int> profile;
};

// Null, with `*error` saying why, when camera `number` is not there or cannot be chosen.
std::optional<CameraChoice> ChooseCamera(const std::vector<ListedCamera>& cameras, int number,
                                         const std::vector<TransportProfile>& profiles,
                                         std::string* error);

}  // namespace lumo::capture
