// The closed loop of automatic exposure and white balance against the simulated cameras, and the
// exposure the controller stores for the next open.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"
#include "tools/lumocap/format_negotiation.h"

namespace lumo::test {
namespace {

constexpr int kLoopFrames = 60;
constexpr size_t kSettledFrames = 10;
// The built-in target of the automatic exposure and its dead band: ratios of target to
// brightness strictly between 0.9 and 1.1 count as on target.
constexpr int kBuiltInTarget = 70;

bool InDeadBand(int brightness, int target) {
  const double ratio = double(target) / std::max(brightness, 1);
  return ratio > 0.9 && ratio < 1.1;
}

struct Model {
  const char* name;
  DWORD shutterMin;  // of the profile the camera opens with
  DWORD gainMin;
};
constexpr Model kModels[] = {{"L1", 10, 1000}, {"S1", 1, 600}, {"S2", 1, 1000}};

struct LoopCase {
  Model model;
  int32_t threadPermission;
};

std::vector<LoopCase> AllLoopCases() {
  std::vector<LoopCase> cases;
  for (const Model& model : kModels) {
    for (int32_t permission : {0, 1}) cases.push_back({model, permission});
  }
  return cases;
}

std::string LoopName(const testing::TestParamInfo<LoopCase>& info) {
  return std::string(info.param.model.name) +
         (info.param.threadPermission == 1 ? "_multi" : "_single");
}

// The brightness the settled exposure gives, measured on a fresh raw frame after reopening with
// the stored exposure in single-thread mode, where every frame is read on request.
int BrightnessAtStoredExposure() {
  OpenController reopened(0);
  EXPECT_TRUE(reopened.IsOpen());
  return MeasureRawBrightness();
}

class DarkStart : public testing::TestWithParam<LoopCase> {};

TEST_P(DarkStart, ExposureSettlesOnTargetAndStays) {
  ScopedLumoHome home;
  const Model& model = GetParam().model;
  PluggedCamera camera(model.name);
  StoreNumber("Shutter", model.shutterMin);
  StoreNumber("Gain", model.gainMin);
  uint16_t shutter = 0;
  uint16_t gain = 0;
  {
    OpenController open(GetParam().threadPermission);
    ASSERT_TRUE(open.IsOpen());
    EXPECT_EQ(CurrentSource().Shutter, model.shutterMin);
    BITMAPINFOHEADER stored{};
    ASSERT_EQ(Controller().InitDestBIHeader(&stored), 1);
    capture::DibPicture picture(stored);
    const ExposureTrace trace = PacedCapture(camera).CaptureFrames(picture, kLoopFrames);
    EXPECT_TRUE(trace.UnchangedOver(kSettledFrames + 1))
        << "still moving: shutter " << trace.shutter.back() << ", gain " << trace.gain.back();
    EXPECT_GT(trace.shutter.back(), model.shutterMin) << "never left the dark start";
    const double luminance = picture.MeanLuminance();
    EXPECT_GT(luminance, 40.0);
    EXPECT_LT(luminance, 220.0);
    shutter = trace.shutter.back();
    gain = trace.gain.back();
  }
  EXPECT_EQ(StoredNumber("Shutter"), shutter);
  EXPECT_EQ(StoredNumber("Gain"), gain);
  const int brightness = BrightnessAtStoredExposure();
  EXPECT_TRUE(InDeadBand(brightness, kBuiltInTarget)) << "brightness " << brightness;
}

INSTANTIATE_TEST_SUITE_P(AllCameras, DarkStart, testing::ValuesIn(AllLoopCases()), LoopName);

struct TargetCase {
  Model model;
  int target;
};

std::vector<TargetCase> AllTargetCases() {
  std::vector<TargetCase> cases;
  for (const Model& model : kModels) {
    for (int target : {40, 110}) cases.push_back({model, target});
  }
  return cases;
}

class BrightnessTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(BrightnessTarget, ExposureFollowsTheUsersTarget) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model.name);
  StoreText("Auto IRIS", "target");
  StoreNumber("Brightness", static_cast<DWORD>(GetParam().target));
  {
    OpenController open(0);
    ASSERT_TRUE(open.IsOpen());
    BITMAPINFOHEADER stored{};
    ASSERT_EQ(Controller().InitDestBIHeader(&stored), 1);
    capture::DibPicture picture(stored);
    const ExposureTrace trace = PacedCapture(camera).CaptureFrames(picture, kLoopFrames);
    EXPECT_TRUE(trace.UnchangedOver(kSettledFrames + 1));
  }
  const int brightness = BrightnessAtStoredExposure();
  EXPECT_TRUE(InDeadBand(brightness, GetParam().target)) << "brightness " << brightness;
}

std::string TargetName(const testing::TestParamInfo<TargetCase>& info) {
  return std::string(info.param.model.name) + "_" + std::to_string(info.param.target);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, BrightnessTarget, testing::ValuesIn(AllTargetCases()),
                         TargetName);

struct BalanceCase {
  Model model;
  capture::Quality quality;
};

std::vector<BalanceCase> AllBalanceCases() {
  std::vector<BalanceCase> cases;
  for (const Model& model : kModels) {
    for (capture::Quality quality : {capture::Quality::kFast, capture::Quality::kStill}) {
      cases.push_back({model, quality});
    }
  }
  return cases;
}

std::string BalanceName(const testing::TestParamInfo<BalanceCase>& info) {
  return std::string(info.param.model.name) +
         (info.param.quality == capture::Quality::kStill ? "_still" : "_fast");
}

class WhiteBalance : public testing::TestWithParam<BalanceCase> {};

// The neutral patch of the scene, inside its edges, as fractions of the whole field.
constexpr double kPatchLeft = 0.11;
constexpr double kPatchTop = 0.69;
constexpr double kPatchRight = 0.27;
constexpr double kPatchBottom = 0.89;
// Levels of 255; the balance evens out the whole scene, whose bars and disc are not grey.
constexpr double kNeutralTolerance = 12.0;

// The spread of red, green and blue over the neutral patch after the loop has run.
double NeutralPatchSpread(const BalanceCase& c, const PluggedCamera& camera) {
  OpenController open(0);
  EXPECT_TRUE(open.IsOpen());
  BITMAPINFOHEADER request =
      DestinationHeader(320, 240, 24, capture::ControlWord(c.quality, capture::Zoom::kOut));
  EXPECT_EQ(Controller().CheckDestFormat(&request), 1);
  BITMAPINFOHEADER described{};
  Controller().GetDestFormat(&described);
  capture::DibPicture picture(described);
  PacedCapture(camera).CaptureFrames(picture, kLoopFrames);
  const ChannelMeans patch = MeanColour(picture, kPatchLeft, kPatchTop, kPatchRight, kPatchBottom);
  const double lowest = std::min({patch.r, patch.g, patch.b});
  EXPECT_GT(lowest, 30.0) << "the patch is too dark to judge";
  return std::max({patch.r, patch.g, patch.b}) - lowest;
}

TEST_P(WhiteBalance, NeutralPatchComesOutGrey) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model.name);
  // The whole field: zoomed out, and for the L1 its profile whose windows are not cut from the
  // middle of the sensor.
  StoreNumber("fQ", 0, "USB");
  StoreText("Auto White Balance", "true");
  EXPECT_LE(NeutralPatchSpread(GetParam(), camera), kNeutralTolerance);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, WhiteBalance, testing::ValuesIn(AllBalanceCases()),
                         BalanceName);

}  // namespace
}  // namespace lumo::test
