/*
 * Looks up the simulated camera on a bus port anew for each question and answers with zeros when
 * there is none.
 */
#include "tests/support/camera_frames.h"

#include <memory>

#include "hardware/simulated_camera.h"
#include "platform/kernel/kernel_test_api.h"

namespace lumo::test {
namespace {

// The cast also gives null for a device of another kind, so callers check only for null.
std::shared_ptr<hardware::SimulatedCamera> CameraAt(int port) {
  if (port < 0) return nullptr;
  return std::dynamic_pointer_cast<hardware::SimulatedCamera>(kernel::KernelBus().Device(port));
}

}  // namespace

uint32_t CameraFramesBegun(int port) {
  const auto camera = CameraAt(port);
  return camera != nullptr ? camera->FramesCaptured() : 0;
}

FrameExposure LastFrameExposure(int port) {
  const auto camera = CameraAt(port);
  return camera != nullptr ? FrameExposure{camera->LastShutter(), camera->LastGain()}
                           : FrameExposure{};
}

}  // namespace lumo::test
