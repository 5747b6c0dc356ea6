// The whole capture path on LUMO_USB=usb: simulated cameras behind umockdev's emulated device
// nodes, reached through libusb and the kernel's ioctl interface. Pictures match the same
// camera's on the simulated bus byte for byte, and pulling the camera out takes the unplug path.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture_harness.h"
#include "tests/emulated_camera.h"
#include "tests/json_value.h"
#include "tests/lumocap_run.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

using hardware::test::UsbTestbed;

constexpr int kFrames = 4;

using Pictures = std::vector<std::vector<uint8_t>>;

// kFrames pictures of 320 x 240 in 24 bits, each frame its own camera frame (no reader thread),
// from a fresh registry.
Pictures CapturePictures() {
  ScopedLumoHome home;
  OpenController open(/*threadPermission=*/0);
  EXPECT_TRUE(open.IsOpen());
  if (!open.IsOpen()) return {};
  BITMAPINFOHEADER request = DestinationHeader(320, 240, 24);
  EXPECT_EQ(Controller().CheckDestFormat(&request), 1);
  capture::DibPicture picture(request);
  Pictures pictures;
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);
    pictures.emplace_back(picture.Pixels(), picture.Pixels() + picture.PixelBytes());
  }
  return pictures;
}

class UsbCapture : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (UsbTestbed::Get(&whyNot) == nullptr) GTEST_SKIP() << whyNot;
  }
};

TEST_P(UsbCapture, PicturesMatchTheSimulatedBusByteForByte) {
  Pictures simulated;
  {
    PluggedCamera camera(GetParam());
    simulated = CapturePictures();
  }
  Pictures real;
  {
    EmulatedCamera camera(GetParam());
    real = CapturePictures();
  }
  ASSERT_EQ(real.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(simulated.size(), real.size());
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_TRUE(real[i] == simulated[i]) << "picture " << i << " differs";
  }
}

TEST_P(UsbCapture, PullingTheCameraOutMidCaptureEveryCallReturnsAndAReplugOpensAgain) {
  ScopedLumoHome home;
  EmulatedCamera camera(GetParam());
  Bed()->bus().SetPace(hardware::BusPace::kRealtime);
  for (const int32_t permission : {0, 1}) {
    SCOPED_TRACE(permission == 1 ? "reader thread" : "caller's thread");
    {
      OpenController open(permission);
      ASSERT_TRUE(open.IsOpen());
      BITMAPINFOHEADER request = DestinationHeader(320, 240, 24);
      ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
      capture::DibPicture picture(request);
      ASSERT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);
      // Pulled out while the next frame is on its way, at the device's real pace.
      const uint32_t sent = camera.FramesSent();
      std::thread puller([&] {
        while (camera.FramesSent() == sent) std::this_thread::yield();
        camera.Unplug();
      });
      for (int i = 0; i < 10; ++i) Controller().CaptureFromDevice(picture.Pixels());
      puller.join();
      for (int i = 0; i < 5; ++i) EXPECT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);
      char report[512];
      EXPECT_EQ(Controller().GetHardwareInfo(report, sizeof report), 1);
      EXPECT_EQ(open.Close(), 1);
    }
    {
      OpenController withoutCamera(permission);
      EXPECT_FALSE(withoutCamera.IsOpen());
    }
    camera.Replug();
    OpenController reopened(permission);
    ASSERT_TRUE(reopened.IsOpen());
    BITMAPINFOHEADER request = DestinationHeader(320, 240, 24);
    ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
    capture::DibPicture picture(request);
    const uint32_t sentBefore = camera.FramesSent();
    for (int calls = 0; camera.FramesSent() < sentBefore + 2; ++calls) {
      ASSERT_LT(calls, 400) << "the camera sends no frames after the replug";
      ASSERT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);
    }
  }
  Bed()->bus().SetPace(hardware::BusPace::kFast);
}

// lumocap in a process of its own, on the bus LUMO_USB names, its frames read by the caller's
// thread (no reader thread, so every picture is the camera's next frame).
ProgramRun RunLumocap(const char* bus, const std::filesystem::path& out) {
  ScopedLumoHome home;
  StoreNumber("TransMode", 0, "USB");
  const ScopedEnv usb("LUMO_USB", bus);
  return Lumocap({"--frames", "3", "--size", "QVGA", "--bits", "24", "--format", "bmp", "--out",
                  out.string()});
}

// The bed lives in this process; lumocap inherits umockdev's environment and reaches the
// emulated camera through it, as any program would.
TEST_P(UsbCapture, LumocapSavesTheSamePicturesFromEitherBus) {
  const TempDir simulated;
  const TempDir real;
  const ProgramRun simulatedRun =
      RunLumocap((std::string("sim:") + GetParam()).c_str(), simulated.path());
  ASSERT_EQ(simulatedRun.status, 0) << simulatedRun.err;
  {
    // This process's kernel starts the camera too; lumocap runs once that is done.
    EmulatedCamera camera(GetParam());
    const ProgramRun realRun = RunLumocap("usb", real.path());
    ASSERT_EQ(realRun.status, 0) << realRun.err;
  }
  for (const char* name : {"frame-0001.bmp", "frame-0002.bmp", "frame-0003.bmp"}) {
    SCOPED_TRACE(name);
    const std::string picture = ReadAll(real.path() / name);
    EXPECT_GT(picture.size(), 320u * 240u * 3u);
    EXPECT_TRUE(picture == ReadAll(simulated.path() / name));
  }
}

// The camera list knows cameras by their driver devices: one behind the host's USB stack is
// listed as a simulated one is, beside it.
TEST(UsbCameraList, LumocapListsTheRealAndTheSimulatedCameraAlike) {
  std::string whyNot;
  if (UsbTestbed::Get(&whyNot) == nullptr) GTEST_SKIP() << whyNot;
  ScopedLumoHome home;
  EmulatedCamera camera("S2");
  const ScopedEnv bus("LUMO_USB", "usb,sim:S1");
  const ProgramRun run = Lumocap({"--list-cameras", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<JsonValue> list = ParseJson(run.out);
  ASSERT_TRUE(list && list->kind == JsonValue::Kind::kArray) << run.out;
  std::vector<std::string> listed;
  for (const JsonValue& item : list->items) {
    listed.push_back(Text(item, "model") + " | " + Text(item, "profile"));
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"LUMO-S1 | LUMO-S1 [320x240]",
                                              "LUMO-S2 | LUMO-S2 [320x240]"}))
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Models, UsbCapture, testing::Values("L1", "S1", "S2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace lumo::test
