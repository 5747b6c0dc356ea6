#include "tests/support/camera_frames.h"

#include <memory>

#include "hardware/simulated_camera.h"
#include "platform/kernel/kernel_test_api.h"

namespace lumo::test {

uint32_t CameraFramesBegun(int port) {
  if (port < 0) return 0;
  auto camera =
      std::dynamic_pointer_cast<hardware::SimulatedCamera>(kernel::KernelBus().Device(port));
  return camera != nullptr ? camera->FramesCaptured() : 0;
}

}  // namespace lumo::test
