// A client's frames from a fresh install: the warm-up leaves the exposure settled on target, and
// every delivered frame after it is a new camera frame even when the client asks faster than the
// camera sends.
#include "integrations/client/frame_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "integrations/client/warm_up.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

class FreshInstall : public testing::TestWithParam<CameraMode> {};

TEST_P(FreshInstall, WarmUpSettlesAndEveryFrameAfterItIsNew) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model);
  OpenController open(GetParam().threadPermission);
  ASSERT_TRUE(open.IsOpen());
  BITMAPINFOHEADER stored{};
  ASSERT_EQ(Controller().InitDestBIHeader(&stored), 1);
  capture::FrameStream stream(Controller(), stored);
  capture::ExposureHistory exposure(capture::CurrentExposure(Controller()));
  const std::atomic<bool> stop{false};

  const capture::WarmUpResult warmUp =
      capture::WarmUp(Controller(), stream, exposure, capture::WarmUpLimits{}, stop);
  ASSERT_EQ(warmUp.result, capture::FrameStream::Result::kNew);
  EXPECT_TRUE(warmUp.settled) << "after " << warmUp.skipped << " frames";
  const double luminance = stream.Picture().MeanLuminance();
  EXPECT_GT(luminance, 40.0);
  EXPECT_LT(luminance, 220.0);

  // With the reader thread a frame may have been sent before it is asked for, so the camera's
  // count is compared over the whole run: each delivered frame is one it sent.
  constexpr uint32_t kFrames = 20;
  const uint32_t sentBefore = camera.FramesSent();
  std::vector<uint8_t> previous(stream.Picture().Pixels(),
                                stream.Picture().Pixels() + stream.Picture().PixelBytes());
  for (uint32_t frame = 0; frame < kFrames; ++frame) {
    ASSERT_EQ(stream.Next(), capture::FrameStream::Result::kNew);
    EXPECT_NE(std::memcmp(previous.data(), stream.Picture().Pixels(), previous.size()), 0)
        << "frame " << frame << " repeats the one before";
    std::memcpy(previous.data(), stream.Picture().Pixels(), previous.size());
  }
  // The first of them may have been under way already.
  EXPECT_GE(camera.FramesSent() - sentBefore, kFrames - 1) << "frames were delivered twice";
}

INSTANTIATE_TEST_SUITE_P(AllCameras, FreshInstall, testing::ValuesIn(AllCameraModes()),
                         CameraModeName);

}  // namespace
}  // namespace lumo::test
