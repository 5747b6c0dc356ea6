// Once a format's first frame is in, taking frames through the capture window costs no heap
// allocation anywhere in the process, whether grabbed or taken for the preview.
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/threads.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "platform/vfw/tests/camera_grab.h"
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
    const int port = kernel::PlugCamera("sim:L1");
    ASSERT_GE(port, 0);
    window_ = capCreateCaptureWindowA("camera", WS_POPUP | WS_VISIBLE, 0, 0, 176, 144, nullptr, 0);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_DRIVER_CONNECT, 0, 0));
    const BITMAPINFOHEADER wanted = FrameHeader(320, 240, GetParam());
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_VIDEOFORMAT, sizeof wanted,
                             reinterpret_cast<LPARAM>(&wanted)));
    ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_SCALE, TRUE, 0));
    ASSERT_TRUE(GrabFrameFromCamera(window_, port));
    UpdateWindow(window_);
    setUpFrames_ = Status().dwCurrentVideoFrame;
  }
  void TearDown() override {
    DestroyWindow(window_);
    PumpMessages();
    kernel::UnplugAllCameras();
  }

  CAPSTATUS Status() {
    CAPSTATUS status{};
    EXPECT_TRUE(
        SendMessageA(window_, WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status)));
    return status;
  }

  test::ScopedEnv drivers_{"LUMO_CAPTURE_DRIVERS", nullptr};
  HWND window_ = nullptr;
  DWORD setUpFrames_ = 0;  // grabbed by the set-up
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

// Preview frames as the window's timer message delivers them, sent straight to the window.
TEST_P(CaptureAllocations, NoneForPreviewFrames) {
  constexpr WPARAM kPreviewTimer = 1;
  ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_PREVIEW, TRUE, 0));
  uint64_t allocated = 0;
  {
    test::AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) SendMessageA(window_, WM_TIMER, kPreviewTimer, 0);
    allocated = count.Allocations();
  }
  const CAPSTATUS status = Status();
  EXPECT_EQ(status.dwCurrentVideoFrame, setUpFrames_ + kCountedFrames);
  EXPECT_EQ(status.dwCurrentVideoFramesDropped, 0u);
  EXPECT_EQ(allocated, 0u);
}

int g_previewTimers = 0;
int g_paints = 0;

LRESULT CountRetrieved(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    if (msg->message == WM_TIMER) ++g_previewTimers;
    if (msg->message == WM_PAINT) ++g_paints;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The live preview as a data source runs it: the timer message comes through the queue, the
// frame is taken, and the paint it asks for draws it, scaled, into the window.
TEST_P(CaptureAllocations, NoneForPreviewFramesAndTheirPaint) {
  constexpr UINT kRate = 50;
  base::TestClock clock(5000, SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, CountRetrieved, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_PREVIEWRATE, kRate, 0));
  ASSERT_TRUE(SendMessageA(window_, WM_CAP_SET_PREVIEW, TRUE, 0));
  auto frame = [&] {
    clock.Advance(kRate);
    PumpMessages();
  };
  // The first frame and paint make what the later ones reuse.
  frame();
  g_previewTimers = 0;
  g_paints = 0;
  uint64_t allocated = 0;
  {
    test::AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) frame();
    allocated = count.Allocations();
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_previewTimers, kCountedFrames);
  EXPECT_EQ(g_paints, kCountedFrames);
  const CAPSTATUS status = Status();
  EXPECT_EQ(status.dwCurrentVideoFrame, setUpFrames_ + 1 + kCountedFrames);
  EXPECT_EQ(status.dwCurrentVideoFramesDropped, 0u);
  EXPECT_EQ(allocated, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, CaptureAllocations, testing::Values(8, 16, 24));

}  // namespace
}  // namespace lumo::vfw_test
