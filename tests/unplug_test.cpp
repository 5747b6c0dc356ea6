// Pulling the camera out while frames are being captured: every call of the controller still
// returns, and once the camera is back a new open captures pictures again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hardware/usb_bus.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

constexpr int kFramesAfterUnplug = 10;
constexpr size_t kSettledFrames = 10;
constexpr size_t kMostFramesToSettle = 60;
// Long enough for a realtime frame to be under way on the bus.
constexpr auto kUnplugDelay = std::chrono::milliseconds(40);

// Frames move at the bus's real pace, so the camera goes while a transfer is in progress.
class RealtimeBus {
 public:
  RealtimeBus() { kernel::KernelBus().SetPace(hardware::BusPace::kRealtime); }
  ~RealtimeBus() { kernel::KernelBus().SetPace(hardware::BusPace::kFast); }
};

class Unplug : public testing::TestWithParam<CameraMode> {};

TEST_P(Unplug, EveryCallReturnsAndAReplugOpensAgain) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model);
  {
    const RealtimeBus realtime;
    OpenController open(GetParam().threadPermission);
    ASSERT_TRUE(open.IsOpen());
    BITMAPINFOHEADER request = DestinationHeader(320, 240, 24);
    ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
    capture::DibPicture picture(request);
    ASSERT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);

    std::thread unplugger([&] {
      std::this_thread::sleep_for(kUnplugDelay);
      camera.Unplug();
    });
    Controller().CaptureFromDevice(picture.Pixels());
    unplugger.join();
    for (int i = 0; i < kFramesAfterUnplug; ++i) {
      EXPECT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);
    }
    const CSVideoFormat format = CurrentFormat();
    std::vector<uint8_t> raw(size_t(format.FrameWidth) * format.FrameHeight + 2048);
    EXPECT_EQ(Controller().GetOneFrameFromDevice(raw.data()), 0) << "no frame can be read";
    char report[512];
    EXPECT_EQ(Controller().GetHardwareInfo(report, sizeof report), 1);
    int32_t multiThread = -1;
    EXPECT_EQ(Controller().TransDLLSystemInfo(2, &multiThread), 1);
    EXPECT_EQ(multiThread, GetParam().threadPermission);
    BITMAPINFOHEADER again = DestinationHeader(176, 144, 16);
    EXPECT_EQ(Controller().CheckDestFormat(&again), 1);
    EXPECT_EQ(Controller().InitDestBIHeader(&again), 1);
    EXPECT_EQ(open.Close(), 1);
  }
  {
    OpenController withoutCamera(GetParam().threadPermission);
    EXPECT_FALSE(withoutCamera.IsOpen());
  }

  camera.Replug();
  OpenController reopened(GetParam().threadPermission);
  ASSERT_TRUE(reopened.IsOpen());
  BITMAPINFOHEADER request = DestinationHeader(320, 240, 24);
  ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
  capture::DibPicture picture(request);
  // The exposure stored at the close came from the frames around the unplug, anything from dark
  // to glaring; the picture is judged once the exposure has found the scene again.
  const ExposureTrace trace =
      PacedCapture(camera).CaptureUntilSettled(picture, kSettledFrames, kMostFramesToSettle);
  ASSERT_TRUE(trace.UnchangedOver(kSettledFrames))
      << "still moving: shutter " << trace.shutter.back() << ", gain " << trace.gain.back();
  EXPECT_GT(picture.MeanLuminance(), 10.0);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, Unplug, testing::ValuesIn(AllCameraModes()), CameraModeName);

}  // namespace
}  // namespace lumo::test
