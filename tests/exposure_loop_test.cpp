// The closed loop of automatic exposure and white balance against the simulated cameras, and the
// exposure the controller stores for the next open.
#include <gtest/gtest.h>

#include <algorithm>

#include "integrations/client/format_negotiation.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

constexpr int kLoopFrames = 60;
constexpr size_t kSettledFrames = 10;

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
    EXPECT_EQ(CurrentSource().Gain, model.gainMin);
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
  const int brightness = BrightnessAtStoredExposure(shutter, gain);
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
  ExposureTrace trace;
  {
    OpenController open(0);
    ASSERT_TRUE(open.IsOpen());
    BITMAPINFOHEADER stored{};
    ASSERT_EQ(Controller().InitDestBIHeader(&stored), 1);
    capture::DibPicture picture(stored);
    trace = PacedCapture(camera).CaptureFrames(picture, kLoopFrames);
    EXPECT_TRUE(trace.UnchangedOver(kSettledFrames + 1));
  }
  const int brightness = BrightnessAtStoredExposure(trace.shutter.back(), trace.gain.back());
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
// Manual factors of 2.5 for red and 0.4 for blue tint the patch far beyond that.
constexpr int16_t kRedCast = 100;
constexpr int16_t kBlueCast = -100;
constexpr double kCastSpread = 40.0;
constexpr int kCastFrames = 5;

ChannelMeans NeutralPatch(const capture::DibPicture& picture) {
  return MeanColour(picture, kPatchLeft, kPatchTop, kPatchRight, kPatchBottom);
}

double Spread(const ChannelMeans& c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// From a strong cast set by hand, switching the automatic balance on (as the Video Source dialog
// does, without reopening) must bring the patch back to grey.
TEST_P(WhiteBalance, NeutralPatchComesBackToGreyFromACast) {
  ScopedLumoHome home;
  PluggedCamera camera(GetParam().model.name);
  // The whole field: zoomed out, and for the L1 its profile whose windows are not cut from the
  // middle of the sensor.
  StoreNumber("fQ", 0, "USB");
  StoreText("Auto White Balance", "false");
  StoreNumber("Red", static_cast<DWORD>(kRedCast));
  StoreNumber("Blue", static_cast<DWORD>(static_cast<int32_t>(kBlueCast)));

  OpenController open(0);
  ASSERT_TRUE(open.IsOpen());
  BITMAPINFOHEADER request = DestinationHeader(
      320, 240, 24, capture::ControlWord(GetParam().quality, capture::Zoom::kOut));
  ASSERT_EQ(Controller().CheckDestFormat(&request), 1);
  BITMAPINFOHEADER described{};
  Controller().GetDestFormat(&described);
  capture::DibPicture picture(described);
  PacedCapture paced(camera);
  paced.CaptureFrames(picture, kCastFrames);
  EXPECT_GT(Spread(NeutralPatch(picture)), kCastSpread) << "the manual cast did not take";

  CSVideoSource automatic = CurrentSource();
  automatic.AutoWhiteBalance = 1;
  ChangeSource(automatic);
  paced.CaptureFrames(picture, kLoopFrames);
  const ChannelMeans balanced = NeutralPatch(picture);
  EXPECT_GT(std::min({balanced.r, balanced.g, balanced.b}), 30.0) << "too dark to judge";
  EXPECT_LE(Spread(balanced), kNeutralTolerance);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, WhiteBalance, testing::ValuesIn(AllBalanceCases()),
                         BalanceName);

}  // namespace
}  // namespace lumo::test
