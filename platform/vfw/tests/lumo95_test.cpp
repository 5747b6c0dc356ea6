// Driver 0, LUMO95.DRV, in a capture window on a simulated LUMO-L1: the whole path through the
// thunk, the controller, the transport and the kernel driver down to the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "hardware/simulated_camera.h"
#include "platform/base/clock.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/ui/dialog.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "platform/vfw/tests/camera_grab.h"
#include "platform/vfw/tests/capture_fixture.h"

namespace lumo::vfw_test {
namespace {

// Holds the last frame that KeepFrame was given. It outlives a single test, so the tests that read
// it grab a frame of their own first.
std::vector<uint8_t> g_frame;

LRESULT KeepFrame(HWND, VIDEOHDR* header) {
  g_frame.assign(header->lpData, header->lpData + header->dwBytesUsed);
  return 1;
}

// The exposure may still be settling in the first frames, so a few levels are enough to tell the
// scene from a plain area or an untouched buffer.
bool LooksLikeAPicture(const std::vector<uint8_t>& frame) {
  // The set drops repeated values, so its size is the number of different bytes: an empty frame
  // gives 0 and an all-zero one gives 1, and both fail.
  return std::set<uint8_t>(frame.begin(), frame.end()).size() >= 8;
}

class Lumo95Test : public testing::Test {
 protected:
  // A failed ASSERT here skips the test body, though TearDown still runs. Cameras left plugged in
  // are removed first, so that the tests start with the simulated one alone.
  void SetUp() override {
    ASSERT_TRUE(kernel::BootKernel());
    kernel::UnplugAllCameras();
    port_ = kernel::PlugCamera("sim:L1");
    ASSERT_GE(port_, 0);
    window_ = NewWindow();
    ASSERT_NE(window_, nullptr);
  }
  // The dialog handler goes first, because its context points at a local of the test body that no
  // longer exists. The windows are destroyed and their messages pumped while the camera is still
  // plugged in.
  void TearDown() override {
    ui::SetModalDialogHandler(nullptr, nullptr);
    for (HWND w : windows_) DestroyWindow(w);
    PumpMessages();
    kernel::UnplugAllCameras();
  }

  HWND NewWindow() {
    HWND w = capCreateCaptureWindowA("camera", WS_POPUP | WS_VISIBLE, 0, 0, 176, 144, nullptr, 0);
    windows_.push_back(w);
    return w;
  }
  template <typename Pointer = void>
  LRESULT Send(UINT message, WPARAM wParam = 0, Pointer* pointer = nullptr) {
    return SendMessageA(window_, message, wParam, reinterpret_cast<LPARAM>(pointer));
  }
  // Looks the device up by port_ at each call, so it follows a camera that a test plugs in later;
  // null when the port holds something other than a simulated camera.
  std::shared_ptr<hardware::SimulatedCamera> Camera() {
    return std::dynamic_pointer_cast<hardware::SimulatedCamera>(kernel::KernelBus().Device(port_));
  }
  // Uses EXPECT because ASSERT needs a function that returns void; the 40 is the size of a
  // BITMAPINFOHEADER.
  BITMAPINFOHEADER VideoFormat() {
    BITMAPINFOHEADER header{};
    EXPECT_GE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof header, &header), LRESULT{40});
    return header;
  }

  test::ScopedEnv drivers_{"LUMO_CAPTURE_DRIVERS", nullptr};
  test::TempDir folder_;
  int port_ = -1;
  HWND window_ = nullptr;
  std::vector<HWND> windows_;
};

TEST_F(Lumo95Test, GrabsARealPictureAndSavesItAsItWasTaken) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  EXPECT_EQ(Camera()->Mode(), hardware::CameraMode::kActive);

  CAPDRIVERCAPS caps{};
  ASSERT_TRUE(Send(WM_CAP_DRIVER_GET_CAPS, sizeof caps, &caps));
  EXPECT_EQ(caps.wDeviceIndex, 0u);
  EXPECT_TRUE(caps.fHasDlgVideoSource);
  EXPECT_TRUE(caps.fHasDlgVideoFormat);
  EXPECT_TRUE(caps.fCaptureInitialized);
  CAPSTATUS status{};
  ASSERT_TRUE(Send(WM_CAP_GET_STATUS, sizeof status, &status));
  // This header is the reference for the rest of the test: the window's size, the frame's length
  // and the header in the saved file must all agree with it.
  const BITMAPINFOHEADER format = VideoFormat();
  EXPECT_GT(status.uiImageWidth, 0u);
  EXPECT_EQ(status.uiImageWidth, static_cast<UINT>(format.biWidth));
  EXPECT_EQ(status.uiImageHeight, static_cast<UINT>(format.biHeight));

  ASSERT_TRUE(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<void*>(&KeepFrame)));
  ASSERT_TRUE(GrabFrameFromCamera(window_, port_));
  ASSERT_EQ(g_frame.size(), format.biSizeImage);
  EXPECT_TRUE(LooksLikeAPicture(g_frame));

  const auto path = folder_.path() / "~captemp.tmp";
  ASSERT_TRUE(Send(WM_CAP_FILE_SAVEDIB, 0, path.string().c_str()));
  const auto bmp = SplitBmp(ReadWholeFile(path));
  ASSERT_TRUE(bmp);
  // The letters BM read as a little-endian word. The braces make a copy, since EXPECT_EQ binds
  // references and the file header is a packed structure.
  EXPECT_EQ(WORD{bmp->file.bfType}, 0x4D42);
  EXPECT_EQ(std::memcmp(&bmp->info, &format, sizeof format), 0);
  // The test grabs no frame between the callback and the save, so the file must hold the very
  // bytes KeepFrame kept.
  EXPECT_EQ(bmp->rows, g_frame);

  ASSERT_TRUE(Send(WM_CAP_DRIVER_DISCONNECT));
  EXPECT_EQ(Camera()->Mode(), hardware::CameraMode::kStandby) << "the plug-in was closed";
  EXPECT_EQ(Camera()->Configuration(), 0);
}

struct Requested {
  LONG width;
  LONG height;
  WORD bits;
};

class Lumo95Formats : public Lumo95Test, public testing::WithParamInterface<Requested> {};

TEST_P(Lumo95Formats, AcceptedFormatIsDelivered) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  const Requested r = GetParam();
  const BITMAPINFOHEADER wanted = FrameHeader(r.width, r.height, r.bits);
  ASSERT_TRUE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof wanted, &wanted));
  const BITMAPINFOHEADER format = VideoFormat();
  EXPECT_EQ(format.biWidth, r.width);
  EXPECT_EQ(format.biHeight, r.height);
  EXPECT_EQ(format.biBitCount, r.bits);
  ASSERT_TRUE(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<void*>(&KeepFrame)));
  ASSERT_TRUE(GrabFrameFromCamera(window_, port_));
  // For an uncompressed 176 by 144 picture at 24 bits a row takes 528 bytes, so the frame should
  // be 528 * 144 = 76032 bytes.
  EXPECT_EQ(g_frame.size(), format.biSizeImage);
  EXPECT_TRUE(LooksLikeAPicture(g_frame));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Lumo95Formats,
                         testing::Values(Requested{640, 480, 8}, Requested{320, 240, 16},
                                         Requested{176, 144, 24}, Requested{160, 120, 24}));

TEST_F(Lumo95Test, UnofferedFormatIsRefusedAndTheOldOneStays) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  const BITMAPINFOHEADER before = VideoFormat();
  const BITMAPINFOHEADER odd = FrameHeader(333, 222, 24);
  EXPECT_FALSE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof odd, &odd));
  const BITMAPINFOHEADER after = VideoFormat();
  // Compares the whole header, so a refusal that still altered one field would be noticed.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(Send(WM_CAP_GRAB_FRAME));
}

TEST_F(Lumo95Test, PreviewFramesComeOnTheTimer) {
  base::TestClock clock(1000, SYSTEMTIME{2024, 5, 0, 17, 10, 0, 0, 0});
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEWRATE, 100));
  ASSERT_TRUE(Send(WM_CAP_SET_SCALE, TRUE));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  // Pumping after each step lets one period be handled before the next starts: three steps of 100
  // ms at a preview rate of 100 ms give the frame count of 3.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(100);
    PumpMessages();
  }
  CAPSTATUS status{};
  ASSERT_TRUE(Send(WM_CAP_GET_STATUS, sizeof status, &status));
  EXPECT_EQ(status.dwCurrentVideoFrame, 3u);
  EXPECT_EQ(status.dwCurrentVideoFramesDropped, 0u);
  EXPECT_TRUE(status.fLiveWindow);
}

TEST_F(Lumo95Test, OneConnectionAtATime) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  HWND second = NewWindow();
  EXPECT_FALSE(SendMessageA(second, WM_CAP_DRIVER_CONNECT, 0, 0));
  EXPECT_TRUE(Send(WM_CAP_GRAB_FRAME));
  ASSERT_TRUE(Send(WM_CAP_DRIVER_DISCONNECT));
  EXPECT_TRUE(SendMessageA(second, WM_CAP_DRIVER_CONNECT, 0, 0));
}

TEST_F(Lumo95Test, NoCameraFailsTheConnectionAndAReturnedOneWorks) {
  kernel::UnplugAllCameras();
  EXPECT_FALSE(Send(WM_CAP_DRIVER_CONNECT, 0));
  CAPSTATUS status{};
  EXPECT_FALSE(Send(WM_CAP_GET_STATUS, sizeof status, &status));
  port_ = kernel::PlugCamera("sim:L1");
  ASSERT_GE(port_, 0);
  EXPECT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  EXPECT_TRUE(Send(WM_CAP_GRAB_FRAME));
}

struct ShownDialog {
  HWND owner = nullptr;
  int shown = 0;
};

void CancelDialog(HWND dialog, void* context) {
  auto* seen = static_cast<ShownDialog*>(context);
  ++seen->shown;
  seen->owner = GetWindow(dialog, GW_OWNER);
  // Posted, not sent: the handler returns first and the dialog then ends in its own message loop,
  // which lets the modal call return.
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // as the Cancel button does
}

TEST_F(Lumo95Test, DialogsOfTheControllerOpenOverTheWindow) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  for (UINT message : {WM_CAP_DLG_VIDEOSOURCE, WM_CAP_DLG_VIDEOFORMAT}) {
    // Fresh for each message, so the count of 1 belongs to that dialog alone.
    ShownDialog seen;
    ui::SetModalDialogHandler(CancelDialog, &seen);
    EXPECT_TRUE(Send(message));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.owner, window_);
  }
  EXPECT_TRUE(Send(WM_CAP_GRAB_FRAME)) << "the camera is still usable after the dialogs";
}

TEST_F(Lumo95Test, ConfigurationShowsWithoutAndWhileConnected) {
  // One record serves both calls, so the count reaches 2. The expected 0 is the cancelled dialog's
  // result; -1 would mean that the index has no usable driver.
  ShownDialog seen;
  ui::SetModalDialogHandler(CancelDialog, &seen);
  EXPECT_EQ(lumo::vfw::ConfigureCaptureDriver(0, window_), 0);
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, 0));
  EXPECT_EQ(lumo::vfw::ConfigureCaptureDriver(0, window_), 0);
  EXPECT_EQ(seen.shown, 2);
  EXPECT_TRUE(Send(WM_CAP_GRAB_FRAME));
}

}  // namespace
}  // namespace lumo::vfw_test
