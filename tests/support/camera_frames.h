// What the simulated camera on a port of the kernel's bus has done, as tests that drive it from
// above (through a capture window, a data source or the controller) need to know it.
#pragma once

#include <cstdint>

namespace lumo::test {

// Frames the camera has begun since it was plugged: each capture setup starts one. 0 when no
// simulated camera is plugged into `port`.
uint32_t CameraFramesBegun(int port);

// The shutter and gain settings the camera read from its registers for the last frame it began.
struct FrameExposure {
  double shutter = 0;
  double gain = 0;
  bool operator==(const FrameExposure&) const = default;
};
FrameExposure LastFrameExposure(int port);

}  // namespace lumo::test
