// What the device provider tells of a camera: which device it is, its model and its caps, as the
// controller reports them once the camera is open.
#pragma once

#include <optional>
#include <string>

#include "integrations/gstreamer/gstreamer.h"

namespace lumo::gst {

struct CameraDescription {
  int number = 0;           // the driver's device number
  std::string path;         // the channel the transport opened, "\\.\LUMODRV0\Channel2"
  std::string model;        // the transport's profile name
  GstCaps* caps = nullptr;  // owned
};

// Opens camera `number` for a moment. Empty while another holder has the controller open
// (`*busy` then true) or when that camera does not open.
std::optional<CameraDescription> DescribeCamera(int number, bool* busy);

}  // namespace lumo::gst
