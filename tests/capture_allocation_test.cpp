// The capture path allocates nothing per frame: once the first frame of a format has been
// captured, a hundred more cost no heap allocation anywhere in the process.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "integrations/client/format_negotiation.h"
#include "integrations/client/frame_stream.h"
#include "tests/allocation_counter.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

constexpr int kCountedFrames = 100;

// Kept outside the thread so the compiler cannot drop the allocation.
std::unique_ptr<std::vector<int>> allocationSink;

struct AllocationCase {
  const char* model;
  int32_t threadPermission;
  int32_t width;
  int32_t height;
  uint16_t bits;
  capture::Zoom zoom;
};

std::string Name(const testing::TestParamInfo<AllocationCase>& info) {
  const AllocationCase& c = info.param;
  return std::string(c.model) + (c.threadPermission == 1 ? "_multi_" : "_single_") +
         std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits) +
         (c.zoom == capture::Zoom::kIn ? "_in" : "_out");
}

// A count of zero means something only if the counter sees allocations from every thread and
// from the code of every library the capture path runs through.
TEST(AllocationCount, SeesAllocationsOfOtherThreads) {
  AllocationCount count;
  std::thread([] { allocationSink = std::make_unique<std::vector<int>>(100); }).join();
  EXPECT_GE(count.Allocations(), 1u);
  allocationSink.reset();
}

TEST(AllocationCount, SeesAllocationsOfTheLibraries) {
  ScopedLumoHome home;
  PluggedCamera camera("L1");
  AllocationCount count;
  OpenController open(1);
  ASSERT_TRUE(open.IsOpen());
  open.Close();
  EXPECT_GE(count.Allocations(), 1u) << "opening obtains work buffers";
}

// The camera of the case open on the case's format.
class CaptureAllocations : public testing::TestWithParam<AllocationCase> {
 protected:
  void SetUp() override {
    const AllocationCase& c = GetParam();
    camera_.emplace(c.model);
    open_.emplace(c.threadPermission);
    ASSERT_TRUE(open_->IsOpen());
    BITMAPINFOHEADER request = DestinationHeader(
        c.width, c.height, c.bits, capture::ControlWord(capture::Quality::kFast, c.zoom));
    ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
    Controller().GetDestFormat(&described_);
  }

  ScopedLumoHome home_;
  std::optional<PluggedCamera> camera_;
  std::optional<OpenController> open_;
  BITMAPINFOHEADER described_{};
};

TEST_P(CaptureAllocations, NoneAfterTheFirstFrame) {
  capture::DibPicture picture(described_);

  // Each request waits for a frame the camera sent since the last one, so with the reader thread
  // too every counted frame has come the whole way from the camera.
  PacedCapture paced(*camera_);
  ASSERT_TRUE(paced.Capture(picture.Pixels()));
  const uint32_t sentBefore = camera_->FramesSent();
  bool captured = true;
  uint64_t allocated = 0;
  {
    AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) captured = paced.Capture(picture.Pixels()) && captured;
    allocated = count.Allocations();
  }
  EXPECT_TRUE(captured);
  EXPECT_EQ(allocated, 0u);
  // The first counted frame may have been under way already.
  EXPECT_GE(camera_->FramesSent() - sentBefore, uint32_t{kCountedFrames - 1})
      << "frames were handed over twice";
}

// The frame stream a client like lumocap reads: taking, comparing and converting new frames
// allocates nothing either, whether or not it meets repeats.
TEST_P(CaptureAllocations, NoneInTheFrameStreamAfterTheFirstFrame) {
  capture::FrameStream stream(Controller(), described_);
  ASSERT_EQ(stream.Next(), capture::FrameStream::Result::kNew);
  bool delivered = true;
  uint64_t allocated = 0;
  {
    AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) {
      delivered = stream.Next() == capture::FrameStream::Result::kNew && delivered;
    }
    allocated = count.Allocations();
  }
  EXPECT_TRUE(delivered);
  EXPECT_EQ(allocated, 0u);
}

// Windows read whole, cut from the sensor, and scaled afterwards; grey, 5-5-5 and 24-bit colour of
// both mosaics; both transport modes on every model.
INSTANTIATE_TEST_SUITE_P(AllCameras, CaptureAllocations,
                         testing::Values(AllocationCase{"L1", 0, 640, 480, 8, capture::Zoom::kOut},
                                         AllocationCase{"L1", 1, 352, 288, 24, capture::Zoom::kIn},
                                         AllocationCase{"S1", 0, 320, 240, 16, capture::Zoom::kIn},
                                         AllocationCase{"S1", 1, 160, 120, 24, capture::Zoom::kOut},
                                         AllocationCase{"S2", 0, 352, 288, 8, capture::Zoom::kIn},
                                         AllocationCase{"S2", 1, 640, 480, 16,
                                                        capture::Zoom::kOut}),
                         Name);

}  // namespace
}  // namespace lumo::test
