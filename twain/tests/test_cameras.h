// The capture-driver list a window test runs with: test cameras at chosen indices, each loaded
// so the test can set what it delivers and see what it was asked.
#pragma once

#include <string>

#include "platform/base/modules.h"
#include "tests/support/scoped_env.h"
#include "twain/tests/test_camera.h"

namespace lumo::twain::test {

enum class TestCamera { kFamily, kListed, kForeign };

class TestCameras {
 public:
  // One letter a driver index: F, L and O for the three test cameras, '-' for none, C for the
  // camera's own capture driver LUMO95.DRV.
  explicit TestCameras(const std::string& slots = "F");
  ~TestCameras();
  TestCameras(const TestCameras&) = delete;
  TestCameras& operator=(const TestCameras&) = delete;

  // The camera's state, reset to its defaults when this list was made.
  TestCameraState& operator[](TestCamera camera) { return *states_[static_cast<int>(camera)]; }

 private:
  lumo::test::ScopedEnv drivers_;
  HMODULE modules_[3] = {};
  TestCameraState* states_[3] = {};
};

}  // namespace lumo::twain::test
