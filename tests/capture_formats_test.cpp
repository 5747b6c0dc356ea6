// Every format a client can ask for, on every simulated camera, in both transport modes: the
// controller accepts it, describes it back, and fills exactly the bitmap it described with a
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "integrations/client/format_negotiation.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

using capture::Quality;
using capture::Zoom;

constexpr uint8_t kFill = 0xA5;
constexpr size_t kGuardBytes = 256;
// Frames of a new format the camera sends before its picture is judged.
constexpr uint32_t kFreshFrames = 2;
constexpr int kWarmUpFrames = 30;
constexpr uint16_t kDepths[] = {8, 16, 24};
// A blank picture varies by sensor noise alone; even the plainest crop of the scene varies more.
constexpr double kBlankDeviation = 4.0;

class CaptureFormats : public testing::TestWithParam<CameraMode> {};

uint16_t ExpectedColourFormat(uint16_t bits, Quality quality) {
  if (bits == 8) return 0;
  const bool still = quality == Quality::kStill;
  return bits == 16 ? (still ? 2 : 1) : (still ? 4 : 3);
}

double LuminanceDeviation(const capture::DibPicture& picture) {
  const double mean = picture.MeanLuminance();
  double sum = 0;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const capture::Rgb p = picture.At(x, y);
      const double d = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b - mean;
      sum += d * d;
    }
  }
  return std::sqrt(sum / (double(picture.Width()) * picture.Height()));
}

TEST_P(CaptureFormats, EveryOfferedFormatArrivesAtItsSizeWithAPicture) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model);
  OpenController open(GetParam().threadPermission);
  ASSERT_TRUE(open.IsOpen());

  std::vector<PictureSize> offered = OfferedSizes();
  std::vector<PictureSize> expected = {{640, 480}, {320, 240}, {160, 120}, {352, 288}, {176, 144}};
  auto order = [](const PictureSize& a, const PictureSize& b) {
    return std::pair(a.width, a.height) < std::pair(b.width, b.height);
  };
  std::sort(offered.begin(), offered.end(), order);
  std::sort(expected.begin(), expected.end(), order);
  ASSERT_EQ(offered, expected);

  // The exposure starts from the profile's defaults, which the first frames correct; the
  // pictures below are judged at a working exposure.
  {
    BITMAPINFOHEADER stored{};
    ASSERT_EQ(Controller().InitDestBIHeader(&stored), 1);
    capture::DibPicture warmUp(stored);
    PacedCapture(camera).CaptureFrames(warmUp, kWarmUpFrames);
  }

  // The transport's mode matters when the camera's window changes, and the depth never changes
  // the window; so in multi-thread mode each size, zoom and quality is tried at one depth, the
  // depths taken in turn.
  const bool everyDepth = GetParam().threadPermission != 1;
  size_t turn = 0;
  for (const PictureSize& size : offered) {
    for (Zoom zoom : {Zoom::kIn, Zoom::kOut}) {
      for (Quality quality : {Quality::kFast, Quality::kStill}) {
        const size_t depthInTurn = turn++ % std::size(kDepths);
        for (size_t depth = 0; depth < std::size(kDepths); ++depth) {
          if (!everyDepth && depth != depthInTurn) continue;
          const uint16_t bits = kDepths[depth];
          SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << "x" << bits
                                          << (zoom == Zoom::kIn ? " in" : " out")
                                          << (quality == Quality::kStill ? " still" : " fast"));
          BITMAPINFOHEADER request =
              DestinationHeader(size.width, size.height, bits, capture::ControlWord(quality, zoom));
          ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
          EXPECT_EQ(request.biClrImportant, 0u);
          const CSVideoFormat format = CurrentFormat();
          EXPECT_EQ(format.ColorFormat, ExpectedColourFormat(bits, quality));
          EXPECT_EQ(format.Zoom, zoom == Zoom::kIn ? 1 : 0);

          BITMAPINFOHEADER described{};
          ASSERT_EQ(Controller().GetDestFormat(&described), 1);
          capture::DibPicture picture(described);
          ASSERT_EQ(described.biWidth, size.width);
          ASSERT_EQ(described.biHeight, size.height);
          ASSERT_EQ(described.biBitCount, bits);
          ASSERT_EQ(described.biSizeImage, picture.PixelBytes());

          // Capture into a buffer of our own with guard bytes behind it, until the camera has
          // sent two frames of this format.
          std::vector<uint8_t> buffer(picture.PixelBytes() + kGuardBytes, kFill);
          PacedCapture paced(camera);
          const uint32_t sentBefore = camera.FramesSent();
          while (camera.FramesSent() < sentBefore + kFreshFrames) {
            std::fill(buffer.begin(), buffer.end(), kFill);
            ASSERT_TRUE(paced.Capture(buffer.data())) << "the camera stopped sending frames";
          }
          EXPECT_TRUE(std::all_of(buffer.end() - kGuardBytes, buffer.end(), [](uint8_t b) {
            return b == kFill;
          })) << "written past the described bitmap";
          const size_t rowBytes = size_t(size.width) * bits / 8;
          for (int32_t row = 0; row < size.height; ++row) {
            const uint8_t* begin = buffer.data() + size_t(row) * picture.Stride();
            ASSERT_FALSE(std::all_of(begin, begin + rowBytes, [](uint8_t b) { return b == kFill; }))
                << "row " << row << " was not written";
          }
          std::memcpy(picture.Pixels(), buffer.data(), picture.PixelBytes());
          const double mean = picture.MeanLuminance();
          EXPECT_GT(mean, 10.0);
          EXPECT_LT(mean, 245.0);
          EXPECT_GT(LuminanceDeviation(picture), kBlankDeviation) << "a blank picture";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllCameras, CaptureFormats, testing::ValuesIn(AllCameraModes()),
                         CameraModeName);

}  // namespace
}  // namespace lumo::test
