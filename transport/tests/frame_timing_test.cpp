#include "transport/frame_timing.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo::transport {
namespace {

class FrameTimingTest : public ::testing::Test {
 protected:
  std::string Frame(uint32_t now, uint8_t key = 0) {
    char line[kTimingLineSize];
    timing_.Frame(now, key, line, sizeof line);
    return line;
  }
  FrameTiming timing_;
};

TEST_F(FrameTimingTest, LineShowsKeyMinimumMaximumAverageAndRate) {
  timing_.Restart(1000);
  EXPECT_EQ(Frame(1100, 0x01), "[ 1h] 10.0 - 10.0 [ 0.0] now 10.0fps");
  EXPECT_EQ(Frame(1134, 0xA5), "[A5h] 10.0 - 29.4 [ 0.0] now 29.4fps");
  EXPECT_EQ(Frame(1137), "[ 0h] 10.0 - 333.3 [ 0.0] now 333.3fps");
  EXPECT_EQ(Frame(1637), "[ 0h]  2.0 - 333.3 [ 0.0] now  2.0fps");
}

TEST_F(FrameTimingTest, WindowEndPublishesTheAverageAndStartsAfresh) {
  timing_.Restart(0);
  for (uint32_t t = 100; t < 10000; t += 100) Frame(t);
  // 99 frames at 10 fps in the window; the frame that ends it still shows the old average.
  EXPECT_EQ(Frame(10000), "[ 0h] 10.0 - 10.0 [ 0.0] now 10.0fps");
  EXPECT_EQ(Frame(10200), "[ 0h]  5.0 -  5.0 [10.0] now  5.0fps");
}

TEST_F(FrameTimingTest, FramesInTheSameMillisecondGiveAFiniteRate) {
  timing_.Restart(500);
  Frame(600);
  EXPECT_EQ(Frame(600), "[ 0h] 10.0 - 1000.0 [ 0.0] now 1000.0fps");
}

TEST_F(FrameTimingTest, WindowWithoutFramesAveragesToZero) {
  timing_.Restart(0);
  Frame(25000);  // ends a window that counted nothing
  EXPECT_EQ(Frame(25100), "[ 0h] 10.0 - 10.0 [ 0.0] now 10.0fps");
}

TEST_F(FrameTimingTest, ClockWrapKeepsTheWindow) {
  const uint32_t start = 0xFFFFFF00u;
  timing_.Restart(start);
  Frame(start + 50);  // 20 fps, before the clock wraps
  for (uint32_t t = 150; t <= 5050; t += 100) Frame(start + t);
  // Still the first window: the maximum of its first frame is kept.
  EXPECT_EQ(Frame(start + 5150), "[ 0h] 10.0 - 20.0 [ 0.0] now 10.0fps");
}

}  // namespace
}  // namespace lumo::transport
