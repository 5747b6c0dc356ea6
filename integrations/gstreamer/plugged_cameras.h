// The cameras plugged in now, as the camera driver names them ("LUMODRV0", "LUMODRV1", ...),
// in the order of their device numbers: what the transport's scan tries first comes first.
#pragma once

#include <string>
#include <vector>

namespace lumo::gst {

std::vector<std::string> PluggedCameras();

}  // namespace lumo::gst
