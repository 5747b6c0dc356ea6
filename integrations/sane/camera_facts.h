// What an open camera offers and what its stored settings are, read once when a SANE program
// opens the device: the options are built from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/cs_video_source.h"
#include "integrations/client/controller_binding.h"
#include "integrations/client/format_request.h"

namespace lumo::sane {

struct CameraFacts {
  std::vector<capture::PictureSize> sizes;
  size_t storedSize = 0;  // index into sizes
  bool storedGray = false;
  bool storedStill = false;
  CSVideoSource storedSource{};  // with the shutter and gain bounds of the camera
  bool fixedGain = false;
  int32_t cfaType = 0;
};

// The camera's colour-filter type whose engines take no sharpness setting.
constexpr int32_t kBayerCfa = 768;

// Only while the controller is open.
CameraFacts ReadCameraFacts(const capture::ControllerBinding& controller);

}  // namespace lumo::sane
