// The capture path allocates nothing per frame: once the first frame of a format has been
// captured, a hundred more cost no heap allocation anywhere in the process.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/allocation_counter.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"
#include "tools/lumocap/format_negotiation.h"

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

// A count of zero means something only if the counter sees allocations from every thread.
TEST(AllocationCount, SeesAllocationsOfOtherThreads) {
  AllocationCount count;
  std::thread([] { allocationSink = std::make_unique<std::vector<int>>(100); }).join();
  EXPECT_GE(count.Allocations(), 1u);
  allocationSink.reset();
}

class CaptureAllocations : public testing::TestWithParam<AllocationCase> {};

TEST_P(CaptureAllocations, NoneAfterTheFirstFrame) {
  const AllocationCase& c = GetParam();
  ScopedLumoHome home;
  PluggedCamera camera(c.model);
  OpenController open(c.threadPermission);
  ASSERT_TRUE(open.IsOpen());
  BITMAPINFOHEADER request = DestinationHeader(
      c.width, c.height, c.bits, capture::ControlWord(capture::Quality::kFast, c.zoom));
  ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
  BITMAPINFOHEADER described{};
  Controller().GetDestFormat(&described);
  capture::DibPicture picture(described);
  ASSERT_EQ(Controller().CaptureFromDevice(picture.Pixels()), 1);

  const uint32_t sentBefore = camera.FramesSent();
  uint64_t allocated = 0;
  {
    AllocationCount count;
    for (int i = 0; i < kCountedFrames; ++i) Controller().CaptureFromDevice(picture.Pixels());
    allocated = count.Allocations();
  }
  EXPECT_EQ(allocated, 0u);
  EXPECT_GT(camera.FramesSent(), sentBefore) << "no frame came from the camera";
}

// Windows read whole, cut from the sensor, and scaled afterwards; both transport modes.
INSTANTIATE_TEST_SUITE_P(AllCameras, CaptureAllocations,
                         testing::Values(AllocationCase{"L1", 0, 640, 480, 24, capture::Zoom::kOut},
                                         AllocationCase{"L1", 1, 352, 288, 24, capture::Zoom::kIn},
                                         AllocationCase{"L1", 1, 176, 144, 8, capture::Zoom::kOut},
                                         AllocationCase{"S1", 0, 320, 240, 16, capture::Zoom::kIn},
                                         AllocationCase{"S1", 1, 160, 120, 24, capture::Zoom::kOut},
                                         AllocationCase{"S2", 0, 352, 288, 8, capture::Zoom::kIn},
                                         AllocationCase{"S2", 1, 640, 480, 16,
                                                        capture::Zoom::kOut}),
                         Name);

}  // namespace
}  // namespace lumo::test
