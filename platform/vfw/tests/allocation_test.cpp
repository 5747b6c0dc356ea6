// Once a format's first frame is in, taking frames through the capture window costs no heap
// allocation anywhere in the process, whether grabbed or taken for the preview.
#include <gtest/gtest.h>

#include "platform/kernel/kernel_test_api.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/vfw/tests/capture_fixture.h"
#include "tests/allocation_counter.h"

namespace lumo::vfw_test {
namespace {

constexpr int kCountedFrames = 20;

class CaptureAllocations : public testing::TestWithParam<WORD> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kernel::BootKernel());
    kernel::UnplugAllCameras();
    ASSERT_GE(kernel::PlugCamera("sim:L1"), 0);
    window_ = capCreateCaptureWindowA("camera", WS_POPUP | WS_VISIBLE, 0, 0, 176, 144, nullptr, 0);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_DRIVER_CONNECT, 0, 0));
    const BITMAPINFOHEADER wanted = FrameHeader(320, 240, GetParam());
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_VIDEOFORMAT, sizeof wanted,
                             reinterpret_cast<LPARAM>(&wanted)));
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_SCALE, TRUE, 0));
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_GRAB_FRAME, 0, 0));
    UpdateWindow(window_);
  }
  void TearDown() override {
    DestroyWindow(window_);
    PumpMessages();
    kernel::UnplugAllCameras();
  }

  test::ScopedEnv drivers_{"LUMO_CAPTURE_DRIVERS", nullptr};
  HWND window_ = nullptr;
};

TEST_P(CaptureAllocations, NoneForGrabbedFrames) {
  bool grabbed = true;
  uint64_t allocated = 0;
  {
    test::AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) {
      grabbed = SendMessageA(window_, WM_CAP_GRAB_FRAME_NOSTOP, 0, 0) && grabbed;
    }
    allocated = count.Allocations();
  }
  EXPECT_TRUE(grabbed);
  EXPECT_EQ(allocated, 0u);
}

// Preview frames as the window's timer message delivers them. Showing them goes through the
// drawing layer's paint contexts, which are that layer's own allocations.
TEST_P(CaptureAllocations, NoneForPreviewFrames) {
  constexpr WPARAM kPreviewTimer = 1;
  ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_PREVIEW, TRUE, 0));
  uint64_t allocated = 0;
  {
    test::AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) SendMessageA(window_, WM_TIMER, kPreviewTimer, 0);
    allocated = count.Allocations();
  }
  CAPSTATUS status{};
  ASSERT_TRUE(
      SendMessageA(window_, WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status)));
  EXPECT_EQ(status.dwCurrentVideoFrame, 1u + kCountedFrames);
  EXPECT_EQ(status.dwCurrentVideoFramesDropped, 0u);
  EXPECT_EQ(allocated, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, CaptureAllocations, testing::Values(8, 16, 24));

}  // namespace
}  // namespace lumo::vfw_test
