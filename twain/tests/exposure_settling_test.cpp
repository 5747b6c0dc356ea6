// Judging from the live frames alone when the automatic exposure has settled.
#include "twain/exposure_settling.h"

#include <gtest/gtest.h>

#include <vector>

#include "twain/tests/test_camera.h"

namespace lumo::twain {
namespace {

BITMAPINFOHEADER Format(LONG width, LONG height, WORD bits) {
  return test::TestPictureFormat(width, height, bits, 0);
}

struct LevelCase {
  const char* what;
  BITMAPINFOHEADER format;
  std::vector<uint8_t> pixels;
  std::optional<double> level;
};

TEST(FrameLevel, MeansThePixelsAndSkipsTheRowFill) {
  const LevelCase cases[] = {
      // 3 pixels a row, the fourth byte is fill that must not count.
      {"grey", Format(3, 2, 8), {10, 20, 30, 255, 40, 50, 60, 255}, 35.0},
      // One pixel a row: 3 bytes and one of fill.
      {"24-bit", Format(1, 2, 24), {30, 60, 90, 255, 0, 0, 0, 255}, 30.0},
      // 5-5-5: blue 31, green 0, red 0, then white; each colour widened to 8 bits.
      {"16-bit", Format(2, 1, 16), {0x1F, 0x00, 0xFF, 0x7F}, (248.0 / 3 + 248.0) / 2},
      {"top-down rows", Format(1, -1, 8), {90, 255, 255, 255}, 90.0},
      {"short frame", Format(3, 2, 8), {10, 20, 30, 255, 40, 50, 60}, std::nullopt},
      {"32-bit", Format(1, 1, 32), {1, 2, 3, 4}, std::nullopt},
      {"no width", Format(0, 1, 8), {1, 2, 3, 4}, std::nullopt},
  };
  for (const LevelCase& c : cases) {
    EXPECT_EQ(FrameLevel(c.format, c.pixels.data(), c.pixels.size()), c.level) << c.what;
  }
  BITMAPINFOHEADER compressed = Format(1, 1, 8);
  compressed.biCompression = 1;
  const uint8_t pixel[4] = {};
  EXPECT_EQ(FrameLevel(compressed, pixel, sizeof pixel), std::nullopt);
}

// Frames of 4 grey pixels at the given levels, one a frame.
ExposureSettling After(const std::vector<uint8_t>& levels) {
  ExposureSettling settling(Format(4, 1, 8));
  for (uint8_t level : levels) {
    const std::vector<uint8_t> frame(4, level);
    settling.Add(frame.data(), frame.size());
  }
  return settling;
}

struct SettlingCase {
  const char* what;
  std::vector<uint8_t> levels;
  bool settled;
  int frames;
};

TEST(ExposureSettling, SettlesOnTenNewFramesThatHardlyMove) {
  const SettlingCase cases[] = {
      {"nine steady frames", {70, 71, 70, 71, 70, 71, 70, 71, 70}, false, 9},
      {"ten steady frames", {70, 71, 70, 71, 70, 71, 70, 71, 70, 72}, true, 10},
      {"still climbing", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, false, 12},
      {"climbing slowly", {60, 61, 62, 63, 64, 65, 66, 67, 68, 69}, false, 10},
      {"a climb, then steady", {5, 40, 90, 75, 70, 71, 70, 71, 70, 71, 70, 71, 70, 71}, true, 14},
      {"a jump within the last ten", {70, 71, 70, 71, 70, 71, 70, 71, 70, 90}, false, 10},
      // The same frame converted again is no evidence: levels 3, 4, 3 ... are new frames, the
      // repeats in between are not.
      {"repeats of one dark frame", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, false, 1},
      {"new frames between repeats",
       {3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4},
       true,
       10},
  };
  for (const SettlingCase& c : cases) {
    const ExposureSettling settling = After(c.levels);
    EXPECT_EQ(settling.Settled(), c.settled) << c.what;
    EXPECT_EQ(settling.frames(), c.frames) << c.what;
  }
}

TEST(ExposureSettling, AFrameThatCannotBeMeasuredCountsAsDark) {
  ExposureSettling settling(Format(4, 1, 8));
  for (uint8_t level = 1; level <= ExposureSettling::kSettledFrames; ++level) {
    const uint8_t shortFrame[2] = {level, level};
    settling.Add(shortFrame, sizeof shortFrame);
  }
  EXPECT_EQ(settling.frames(), static_cast<int>(ExposureSettling::kSettledFrames));
  EXPECT_TRUE(settling.Settled());
  settling.Add(nullptr, 0);
  EXPECT_EQ(settling.frames(), static_cast<int>(ExposureSettling::kSettledFrames));
}

}  // namespace
}  // namespace lumo::twain
