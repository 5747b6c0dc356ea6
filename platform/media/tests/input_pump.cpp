#include "platform/media/tests/input_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/media/wave_in_test_api.h"
#include "platform/ui/message.h"

namespace lumo::media::test {
namespace {

// Only against a hang: a file of test blocks plays in milliseconds.
constexpr auto kLimit = std::chrono::seconds(60);

bool HandleQueued() {
  bool handled = false;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    handled = true;
  }
  return handled;
}

}  // namespace

void PumpUntilInputsDrained() {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  for (;;) {
    // Drained before the queue is emptied: whatever the inputs sent is in the queue by then.
    const bool drained = InputsDrained();
    const bool handled = HandleQueued();
    if (drained && !handled) return;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the sound input never came to the end of its file";
      return;
    }
    if (!handled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace lumo::media::test
