/*
 * Gets a picture begun after the call by comparing the simulated camera's count of begun frames
 * between two grabs.
 */
#include "platform/vfw/tests/camera_grab.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/ui/message.h"
#include "tests/support/camera_frames.h"

namespace lumo::vfw_test {
namespace {

// Only against a hang: a frame takes milliseconds at the fast pace.
constexpr auto kFrameLimit = std::chrono::seconds(30);

}  // namespace

bool GrabFrameFromCamera(HWND window, int port) {
  // Read before the first grab: read after it, the count could already include the frame that grab
  // set off, and the loop would wait for another.
  const uint32_t before = test::CameraFramesBegun(port);
  if (!SendMessageA(window, WM_CAP_GRAB_FRAME, 0, 0)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kFrameLimit;
  while (test::CameraFramesBegun(port) == before) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return SendMessageA(window, WM_CAP_GRAB_FRAME, 0, 0) != 0;
}

}  // namespace lumo::vfw_test
