// The main window on a simulated camera: live video and pictures come through LUMO95.DRV, the
// thunk, the controller, the transport and the kernel driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/window_picture.h"
#include "tests/support/camera_frames.h"
#include "tests/support/scoped_env.h"
#include "twain/main_window.h"
#include "twain/tests/shown_boxes.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

std::string Text(HWND window, int id) {
  char text[256] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

constexpr size_t kSettledFrames = 10;
// Only against a hang: the live video takes a frame every few tens of milliseconds.
constexpr auto kLiveVideoLimit = std::chrono::seconds(60);

// Runs the application's message loop until the automatic exposure has settled on the scene:
// the camera has begun its last frames with the same shutter and gain. It begins a frame only
// once the one before has been handed over, so the live picture is one of those frames.
void ShowLiveVideoUntilTheExposureSettles(TwainApplication& app) {
  const std::vector<int> ports = kernel::KernelBus().Ports();
  ASSERT_EQ(ports.size(), 1u);
  const int port = ports[0];
  uint32_t seen = lumo::test::CameraFramesBegun(port);
  lumo::test::FrameExposure last = lumo::test::LastFrameExposure(port);
  size_t unchanged = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLiveVideoLimit;
  while (unchanged < kSettledFrames) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "the exposure never settled: shutter " << last.shutter << ", gain " << last.gain;
    WaitMessage();
    app.ProcessEvents();
    const uint32_t begun = lumo::test::CameraFramesBegun(port);
    if (begun == seen) continue;
    seen = begun;
    const lumo::test::FrameExposure exposure = lumo::test::LastFrameExposure(port);
    unchanged = exposure == last ? unchanged + 1 : 0;
    last = exposure;
  }
}

TEST(Lumo32Camera, TakesAndTransfersAPictureOfTheScene) {
  ShownBoxes boxes;
  TwainApplication app("C");
  app.Reach(5);
  const HWND window = app.SourceWindow();
  ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  EXPECT_EQ(Text(window, kDriverText), " Lumo USB Camera");

  ASSERT_NO_FATAL_FAILURE(ShowLiveVideoUntilTheExposureSettles(app));
  app.Press(kTakePictureButton);
  ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  const char* png = std::getenv("LUMO32_WINDOW_PNG");
  if (png != nullptr) {
    EXPECT_TRUE(ui::SaveWindowPng(window, png));
  }

  app.Press(kTransferButton);
  ASSERT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  TW_HANDLE handle = nullptr;
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  std::vector<uint8_t> image(GlobalSize(handle));
  std::memcpy(image.data(), GlobalLock(handle), image.size());
  GlobalUnlock(handle);
  GlobalFree(handle);

  ASSERT_GT(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_TRUE(header.biBitCount == 8 || header.biBitCount == 24);
  EXPECT_EQ(Text(window, kPictureText), "(0,0)-(" + std::to_string(header.biWidth - 1) + "," +
                                            std::to_string(header.biHeight - 1) +
                                            ")=" + std::to_string(header.biWidth) + "x" +
                                            std::to_string(header.biHeight));
  // The scene, not a plain area: a good spread of levels.
  const std::set<uint8_t> levels(image.begin() + 40 + (header.biBitCount == 8 ? 1024 : 0),
                                 image.end());
  EXPECT_GE(levels.size(), 16u);

  app.CloseSource();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace lumo::twain::test
