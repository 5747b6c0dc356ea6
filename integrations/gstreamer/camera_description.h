// What the device provider tells of a camera: which device it is, its model and its caps, as the
// controller reports them once the camera is open.
#pragma once

#include <optional>
#include <string>

#include "integrations/gstreamer/gstreamer.h"

namespace lumo::gst {

struct CameraDescription {
  std::string dosName;      // "LUMODRV0"
  std::string path;         // the channel the transport opened, "\\.\LUMODRV0\Channel2"
  std::string model;        // the transport's profile name
  GstCaps* caps = nullptr;  // owned
};

// Opens the camera for a moment. Empty while another holder has the controller open
// (`*busy` then true) or when no camera opens.
std::optional<CameraDescription> DescribeCamera(bool* busy);

}  // namespace lumo::gst
