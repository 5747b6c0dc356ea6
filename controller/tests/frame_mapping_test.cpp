// Every output pixel traced back to the rendered pixel it must copy, for each camera row and
// size the controller delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controller/conversion_plan.h"
#include "controller/size_classes.h"
#include "controller/tests/camera_profiles.h"

namespace lumo::controller {
namespace {

using controller_test::FakeQvgaProfile;
using controller_test::L1Profile;
using controller_test::S1Profile;
using Axis = std::function<int(int)>;

// Spreads 5 source pixels over 8 outputs by doubling the first, third and fifth: n = 9 gives 5 * 1
// + 0 = 5, and n = 639 gives 395 + 4 = 399, the last column of a 400-wide capture.
int Enlarge8to5(int n) {
  static constexpr int kOffsets[] = {0, 0, 1, 2, 2, 3, 4, 4};
  return 5 * (n / 8) + kOffsets[n % 8];
}
// Keeps five source pixels and passes over the sixth: n = 4 gives 4, n = 5 gives 6.
int SkipEveryFifth(int n) { return n + n / 5; }
// Passes over one source pixel after each sixteen: n = 15 gives 15, n = 16 gives 17.
int SkipEverySixteenth(int n) { return n + n / 16; }
// Integer division makes the steps alternate between 2 and 3, so n = 0, 1, 2, 3 gives 0, 2, 5, 7.
int TwoOfFive(int n) { return 5 * n / 2; }
// Rounds n / 24 up, so the first extra step comes at n = 1 and the next at n = 25.
int Upward24(int n) { return (n + 23) / 24; }
// Starts 10 columns in and passes over a source column right after the first output: n = 0 gives
// 10, n = 1 gives 12, n = 24 gives 35 and n = 25 gives 37.
int CifColumn(int n) { return 10 + n + Upward24(n); }
int CifRow(int n) { return n + Upward24(n); }
int QcifColumn(int n) { return 10 + 2 * n + Upward24(n); }
int QcifRow(int n) { return 2 * n + Upward24(n); }
int Half(int n) { return n / 2; }
int Twice(int n) { return 2 * n; }
// Repeats a source column where a new group of six starts: n = 5 and n = 6 both give 15.
int Enlarge6to5Column(int n) { return 10 + n - n / 6; }
// The repeat falls on the first two rows of each group of six, unlike the columns: n = 0 and 1
// give 0, n = 6 and 7 give 5.
int Enlarge6to5Row(int n) { return 5 * (n / 6) + std::max(0, n % 6 - 1); }
// Captures first by value because the returned function outlives this call. With first = 24, n = 4
// gives 24 + 5 + 2 = 31.
Axis Reduce3to5Column(int first) {
  return [first](int n) {
    static constexpr int kOffsets[] = {0, 2, 4};
    return first + 5 * (n / 3) + kOffsets[n % 3];
  };
}
// Takes rows 0, 1 and 3 of every five, where the columns take 0, 2 and 4; n = 4 gives 5 + 1 = 6.
int Reduce3to5Row(int n) {
  static constexpr int kOffsets[] = {0, 1, 3};
  return 5 * (n / 3) + kOffsets[n % 3];
}

// kUntouched means the plan neither renders into the destination nor changes a byte of it.
enum class Expect { kStraight, kMapped, kUntouched };

// One row of the table below. The profile is a function, called when the test runs; column and row
// map an output coordinate to its source and are called only for kMapped, so the other kinds may
// leave them null.
struct MappingCase {
  std::string name;
  DeviceProfile (*profile)();
  int displaySize;
  uint8_t zoom;
  int32_t highQuality;
  Expect expect;
  Axis column;
  Axis row;
};

// The destination size a client asks for with this class, as the format calls accept it.
PictureSize RequestedSize(const DeviceProfile& profile, int displaySize) {
  return OutputSizeOf(profile, profile.Rows[ClassRow(profile, displaySize)]);
}

// The size class and flags are set before SelectCaptureRow runs. The memcpy then reads the chosen
// row from the first bytes of the format, which relies on CSVideoFormat starting with the layout
// of SizeTableEntry.
CSVideoFormat CurrentFormatFor(const MappingCase& c, const DeviceProfile& profile) {
  CSVideoFormat format{};
  format.DisplaySize = static_cast<uint16_t>(c.displaySize);
  format.SizeIndex = static_cast<uint16_t>(ClassRow(profile, c.displaySize));
  format.Zoom = c.zoom;
  format.HighQuality = c.highQuality;
  CSVideoSource source{};
  SelectCaptureRow(profile, format, source);
  SizeTableEntry row;
  std::memcpy(&row, &format, sizeof(row));
  const PictureSize rendered = PictureSizeOf(row);
  format.ActiveWidth = rendered.width;
  format.ActiveHeight = rendered.height;
  return format;
}

// 24-bit pixels that name their own coordinates; other depths get noise.
std::vector<uint8_t> RenderedPicture(PictureSize size, int bytes) {
  std::vector<uint8_t> picture(static_cast<size_t>(size.width) * size.height * bytes);
  std::mt19937 noise(7);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      uint8_t* pixel = &picture[(static_cast<size_t>(y) * size.width + x) * bytes];
      if (bytes == 3) {
        pixel[0] = static_cast<uint8_t>(x);
        // Holds the high bits of both coordinates, so pixels stay distinct below 4096: x = 300, y
        // = 260 gives 44, 0x11, 4.
        pixel[1] = static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4));
        pixel[2] = static_cast<uint8_t>(y);
      } else {
        for (int b = 0; b < bytes; ++b) pixel[b] = static_cast<uint8_t>(noise());
      }
    }
  }
  return picture;
}

class FrameMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(FrameMapping, EveryOutputPixelComesFromItsSource) {
  const MappingCase& c = GetParam();
  const DeviceProfile profile = c.profile();
  const CSVideoFormat format = CurrentFormatFor(c, profile);
  const PictureSize rendered{format.ActiveWidth, format.ActiveHeight};
  const PictureSize output = RequestedSize(profile, c.displaySize);
  const ConversionPlan plan = PlanConversion(format);

  // Nothing scales a straight picture afterwards, so its size must already be the requested one.
  if (c.expect == Expect::kStraight) {
    EXPECT_TRUE(plan.renderIntoDestination);
    EXPECT_EQ(rendered, output);
    return;
  }
  ASSERT_FALSE(plan.renderIntoDestination);
  for (int bytes = 1; bytes <= 3; ++bytes) {
    SCOPED_TRACE("bytes per pixel " + std::to_string(bytes));
    const std::vector<uint8_t> picture = RenderedPicture(rendered, bytes);
    // The fill value stays wherever Resample writes nothing, and the copy taken next lets the
    // untouched cases compare every byte.
    std::vector<uint8_t> destination(static_cast<size_t>(output.width) * output.height * bytes,
                                     0xA5);
    const std::vector<uint8_t> before = destination;
    if (plan.resampling) {
      Resample(*plan.resampling, picture.data(), {rendered.width, rendered.height},
               destination.data(), {output.width, output.height}, bytes);
    }
    if (c.expect == Expect::kUntouched) {
      EXPECT_EQ(destination, before);
      continue;
    }
    ASSERT_TRUE(plan.resampling.has_value());
    int mismatches = 0;
    // Stops after five mismatches per depth, so one wrong pattern does not flood the log.
    for (int y = 0; y < output.height && mismatches < 5; ++y) {
      for (int x = 0; x < output.width && mismatches < 5; ++x) {
        const int sx = c.column(x);
        const int sy = c.row(y);
        // Checked before the read: an expected coordinate beyond the rendered picture would read
        // outside the vector.
        ASSERT_LT(sx, rendered.width);
        ASSERT_LT(sy, rendered.height);
        const uint8_t* got = &destination[(static_cast<size_t>(y) * output.width + x) * bytes];
        const uint8_t* want = &picture[(static_cast<size_t>(sy) * rendered.width + sx) * bytes];
        if (std::memcmp(got, want, bytes) != 0) {
          ADD_FAILURE() << "output (" << x << ", " << y << ") should be rendered (" << sx << ", "
                        << sy << ")";
          ++mismatches;
        }
      }
    }
  }
}

const MappingCase kCases[] = {
    // One fixed 400 x 300 capture (200 x 152 zoomed for the small sizes).
    {"QvgaDouble", FakeQvgaProfile, kSizeDouble, 1, 0, Expect::kMapped, Enlarge8to5, Enlarge8to5},
    {"QvgaFull", FakeQvgaProfile, kSizeFull, 1, 0, Expect::kMapped, SkipEveryFifth, SkipEveryFifth},
    {"QvgaFullZoomedOut", FakeQvgaProfile, kSizeFull, 0, 1, Expect::kMapped, SkipEveryFifth,
     SkipEveryFifth},
    {"QvgaQcifZoomed", FakeQvgaProfile, kSizeQcif, 1, 0, Expect::kMapped, SkipEverySixteenth,
     SkipEverySixteenth},
    {"QvgaHalfZoomed", FakeQvgaProfile, kSizeHalf, 1, 0, Expect::kMapped, SkipEveryFifth,
     SkipEveryFifth},
    {"QvgaHalfZoomedOut", FakeQvgaProfile, kSizeHalf, 0, 0, Expect::kMapped, TwoOfFive, TwoOfFive},
    {"QvgaCifZoomed", FakeQvgaProfile, kSizeCif, 1, 0, Expect::kMapped, CifColumn, CifRow},
    {"QvgaCifZoomedOut", FakeQvgaProfile, kSizeCif, 0, 0, Expect::kMapped, CifColumn, CifRow},
    {"QvgaQcifZoomedOut", FakeQvgaProfile, kSizeQcif, 0, 1, Expect::kMapped, QcifColumn, QcifRow},
    {"QvgaQuarter", FakeQvgaProfile, kSizeQuarter, 0, 0, Expect::kUntouched, nullptr, nullptr},
    // Sensor windows straight; the whole field enlarged, reduced or dropped.
    {"L1QcifZoomed", L1Profile, kSizeQcif, 1, 0, Expect::kStraight, nullptr, nullptr},
    {"L1CifZoomed", L1Profile, kSizeCif, 1, 1, Expect::kStraight, nullptr, nullptr},
    {"L1FullZoomedOut", L1Profile, kSizeFull, 0, 1, Expect::kStraight, nullptr, nullptr},
    {"L1HalfFast", L1Profile, kSizeHalf, 0, 0, Expect::kStraight, nullptr, nullptr},
    {"L1QuarterFast", L1Profile, kSizeQuarter, 0, 0, Expect::kStraight, nullptr, nullptr},
    {"L1CifFast", L1Profile, kSizeCif, 0, 0, Expect::kMapped, Enlarge6to5Column, Enlarge6to5Row},
    {"L1QcifFast", L1Profile, kSizeQcif, 0, 0, Expect::kMapped, Enlarge6to5Column, Enlarge6to5Row},
    {"L1HalfQuality", L1Profile, kSizeHalf, 0, 1, Expect::kMapped, Twice, Twice},
    {"L1QuarterQuality", L1Profile, kSizeQuarter, 0, 1, Expect::kMapped, Twice, Twice},
    {"L1CifQuality", L1Profile, kSizeCif, 0, 1, Expect::kMapped, Reduce3to5Column(24),
     Reduce3to5Row},
    {"L1QcifQuality", L1Profile, kSizeQcif, 0, 1, Expect::kMapped, Reduce3to5Column(24),
     Reduce3to5Row},
    // One window per class; zoomed out everything comes from the 320 x 240 field.
    {"S1FullZoomed", S1Profile, kSizeFull, 1, 0, Expect::kStraight, nullptr, nullptr},
    {"S1HalfZoomed", S1Profile, kSizeHalf, 1, 0, Expect::kStraight, nullptr, nullptr},
    {"S1QcifZoomed", S1Profile, kSizeQcif, 1, 0, Expect::kStraight, nullptr, nullptr},
    {"S1CifZoomed", S1Profile, kSizeCif, 1, 0, Expect::kMapped, Enlarge6to5Column, Enlarge6to5Row},
    {"S1DoubleZoomed", S1Profile, kSizeDouble, 1, 0, Expect::kMapped, Half, Half},
    {"S1FullZoomedOut", S1Profile, kSizeFull, 0, 0, Expect::kStraight, nullptr, nullptr},
    {"S1HalfZoomedOut", S1Profile, kSizeHalf, 0, 0, Expect::kMapped, Twice, Twice},
    {"S1CifZoomedOut", S1Profile, kSizeCif, 0, 1, Expect::kMapped, Enlarge6to5Column,
     Enlarge6to5Row},
    {"S1QcifZoomedOut", S1Profile, kSizeQcif, 0, 0, Expect::kMapped, Reduce3to5Column(11),
     Reduce3to5Row},
    {"S1DoubleZoomedOut", S1Profile, kSizeDouble, 0, 0, Expect::kMapped, Half, Half},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(CameraRows, FrameMapping, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// A quarter of the 320 x 240 field on a window table drops three of every four.
TEST(FrameMappingPatterns, QuarterFromFieldTakesEveryFourth) {
  CSVideoFormat format{};
  format.DisplaySize = kSizeQuarter;
  const ConversionPlan plan = PlanConversion(format);
  ASSERT_TRUE(plan.resampling.has_value());
  std::vector<uint8_t> picture(16 * 8);
  // Each byte is its own index, so output row 1 starting at 64 shows that it came from source row
  // 4 of 16 bytes.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> destination(4 * 2);
  Resample(*plan.resampling, picture.data(), {16, 8}, destination.data(), {4, 2}, 1);
  EXPECT_EQ(destination, (std::vector<uint8_t>{0, 4, 8, 12, 64, 68, 72, 76}));
}

// A picture smaller than the pattern needs fills what it can and leaves the rest alone.
TEST(FrameMappingPatterns, StopsWhereTheSourceEnds) {
  CSVideoFormat format{};
  format.DisplaySize = kSizeHalf;
  const ConversionPlan plan = PlanConversion(format);
  ASSERT_TRUE(plan.resampling.has_value());
  const std::vector<uint8_t> picture = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // The half size asks for source columns 0, 2, 4, 6 and rows 0, 2, 4, but the source ends at 3 x
  // 2, so only the first two outputs of row 0 are written.
  std::vector<uint8_t> destination(4 * 3, 0xEE);
  Resample(*plan.resampling, picture.data(), {3, 2}, destination.data(), {4, 3}, 1);
  EXPECT_EQ(destination, (std::vector<uint8_t>{1, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                               0xEE, 0xEE}));
}

}  // namespace
}  // namespace lumo::controller
