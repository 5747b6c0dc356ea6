// The picture controls as every client hands them to the source record: each left open keeps
// the record's value, the exposure's mode follows from what is asked and what is in effect, and
// shutter and gain stay within the camera's bounds.
#include "integrations/client/source_controls.h"

#include <gtest/gtest.h>

namespace lumo::test {
namespace {

using capture::kIrisAuto;
using capture::kIrisManual;
using capture::kIrisTarget;
using capture::SourceControls;

// Every field the cases compare starts at a known value inside its bounds; red and sharpness stay
// zero from the value-initialisation.
CSVideoSource Source(int32_t irisMode) {
  CSVideoSource source{};
  source.IrisMode = irisMode;
  source.Brightness = 70;
  source.Shutter = 200;
  source.ShutterMin = 10;
  source.ShutterMax = 600;
  source.Gain = 1800;
  source.GainMin = 1000;
  source.GainMax = 3000;
  source.Gamma = 18;
  return source;
}

// An empty optional leaves a control open, so Exposure({}, 90, {}) asks for a brightness and
// nothing else.
SourceControls Exposure(std::optional<bool> autoExposure, std::optional<uint16_t> brightness,
                        std::optional<bool> builtInTarget) {
  SourceControls controls;
  controls.autoExposure = autoExposure;
  controls.brightness = brightness;
  controls.builtInTarget = builtInTarget;
  return controls;
}

// The mode in effect before the controls are applied, and the one expected after.
struct ExposureCase {
  const char* name;
  int32_t before;
  SourceControls controls;
  int32_t after;
};

class ExposureMode : public testing::TestWithParam<ExposureCase> {};

TEST_P(ExposureMode, FollowsWhatIsAskedAndWhatIsInEffect) {
  const ExposureCase& c = GetParam();
  CSVideoSource source = Source(c.before);
  c.controls.ApplyTo(&source);
  EXPECT_EQ(source.IrisMode, c.after);
}

// A brightness turns automatic into target but leaves manual alone unless automatic is asked too.
// Asking for automatic leaves a target in place unless the built-in one is asked for. From manual
// it gives kIrisAuto although the source holds brightness 70, so a stored brightness alone makes
// no target. The names become test names, so each must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureMode,
    testing::Values(
        ExposureCase{"NothingKeepsTarget", kIrisTarget, {}, kIrisTarget},
        ExposureCase{"BrightnessWhileAutomatic", kIrisAuto, Exposure({}, 90, {}), kIrisTarget},
        ExposureCase{"BrightnessWhileManual", kIrisManual, Exposure({}, 90, {}), kIrisManual},
        ExposureCase{"ManualAsked", kIrisTarget, Exposure(false, {}, {}), kIrisManual},
        ExposureCase{"AutomaticFromManual", kIrisManual, Exposure(true, {}, {}), kIrisAuto},
        ExposureCase{"AutomaticKeepsItsTarget", kIrisTarget, Exposure(true, {}, {}), kIrisTarget},
        ExposureCase{"AutomaticTowardsBrightness", kIrisManual, Exposure(true, 90, {}),
                     kIrisTarget},
        ExposureCase{"BuiltInTargetAsked", kIrisTarget, Exposure(true, {}, true), kIrisAuto},
        ExposureCase{"BrightnessTargetAsked", kIrisAuto, Exposure(true, {}, false), kIrisTarget}),
    [](const testing::TestParamInfo<ExposureCase>& info) { return info.param.name; });

// Shutter 900 comes down to the maximum 600 and gain 500 up to the minimum 1000, while red passes
// through with its sign.
TEST(SourceControls, KeepShutterAndGainWithinTheBoundsAndSetOnlyWhatIsGiven) {
  CSVideoSource source = Source(kIrisAuto);
  SourceControls controls;
  controls.shutter = 900;
  controls.gain = 500;
  controls.red = -20;
  controls.sharpness = 2;
  controls.ApplyTo(&source);
  EXPECT_EQ(source.Shutter, 600);
  EXPECT_EQ(source.Gain, 1000);
  EXPECT_EQ(source.Red, -20);
  EXPECT_EQ(source.Sharpness, 2);
  EXPECT_EQ(source.Gamma, 18);
  EXPECT_EQ(source.Brightness, 70);

  // Crossed bounds: the minimum wins.
  source.ShutterMax = 5;
  // With 10 as minimum and 5 as maximum, 300 must end at 10; applying the maximum last would give
  // 5.
  controls.shutter = 300;
  controls.ApplyTo(&source);
  EXPECT_EQ(source.Shutter, 10);
}

// Gamma, given in both, takes the later 22; red, open in the later set, keeps 5. An autoExposure
// of false counts as given: an empty optional would not compare equal to it.
TEST(SourceControls, LaterControlsReplaceEarlierOnes) {
  SourceControls controls;
  EXPECT_FALSE(controls.Any());
  controls.gamma = 14;
  controls.red = 5;
  SourceControls later;
  later.gamma = 22;
  later.autoExposure = false;
  controls.Merge(later);
  EXPECT_TRUE(controls.Any());
  EXPECT_EQ(controls.gamma, 22);
  EXPECT_EQ(controls.red, 5);
  EXPECT_EQ(controls.autoExposure, false);
}

}  // namespace
}  // namespace lumo::test
