// lumocap from a fresh install: the warm-up drops frames until the exposure has settled, so the
// first picture saved is already right, on every camera and in both transport modes; and only new
// camera frames are delivered, also when lumocap asks faster than the camera sends.
#include <gtest/gtest.h>

#include "tests/capture_harness.h"
#include "tests/lumocap_run.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

struct FreshCase {
  const char* camera;
  bool hiSpeed;  // the transport's reader thread, its default
  bool demo;     // as make demo runs it, else a one-shot capture
};

std::string FreshName(const testing::TestParamInfo<FreshCase>& info) {
  return std::string(info.param.camera) + (info.param.hiSpeed ? "_hispeed" : "_single") +
         (info.param.demo ? "_demo" : "_oneshot");
}

class FreshInstall : public testing::TestWithParam<FreshCase> {};

TEST_P(FreshInstall, SavesSettledPictures) {
  const FreshCase& c = GetParam();
  ScopedLumoHome home;
  const TempDir out;
  if (!c.hiSpeed) StoreNumber("TransMode", 0, "USB");
  std::vector<std::string> args = {"--camera", c.camera,  "--pace", "fast",
                                   "--out",    out.str(), "--json"};
  const int frames = c.demo ? 5 : 1;
  if (c.demo) {
    args.insert(args.end(), {"--size", "CIF", "--bits", "24", "--frames", "5", "--format", "png"});
  } else {
    args.insert(args.end(), {"--frames", "1"});
  }
  const ProgramRun run = Lumocap(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run.out);
  EXPECT_EQ(Text(summary, "exposureState"), "settled") << run.out;
  EXPECT_GT(Number(summary, "skipped"), 0) << run.out;
  EXPECT_EQ(Number(summary, "frames"), frames);

  const std::vector<fs::path> files = FilesIn(out.path());
  ASSERT_EQ(files.size(), size_t(frames));
  for (const fs::path& file : files) {
    const double luminance = MeanLuminance(DecodePng(ReadAll(file), 3));
    EXPECT_GT(luminance, 40.0) << file << " is black";
    EXPECT_LT(luminance, 220.0) << file << " is blown out";
  }

  const auto shutter = static_cast<uint16_t>(Number(summary, "shutter"));
  const auto gain = static_cast<uint16_t>(Number(summary, "gain"));
  EXPECT_EQ(StoredNumber("Shutter"), shutter);
  EXPECT_EQ(StoredNumber("Gain"), gain);
  PluggedCamera camera(c.camera);
  const int brightness = BrightnessAtStoredExposure(shutter, gain);
  EXPECT_TRUE(InDeadBandOnAnotherFrame(brightness, kBuiltInTarget)) << "brightness " << brightness;
}

std::vector<FreshCase> AllFreshCases() {
  std::vector<FreshCase> cases;
  for (const char* camera : {"L1", "S1", "S2"}) {
    for (bool hiSpeed : {false, true}) {
      for (bool demo : {false, true}) cases.push_back({camera, hiSpeed, demo});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllCameras, FreshInstall, testing::ValuesIn(AllFreshCases()), FreshName);

// At the bus's real pace the L1 sends a frame about every fifth of a second, and its reader
// thread rests 80 ms after each, while lumocap asks again within a millisecond: the requests that
// find the last frame again are counted as repeats, and none of them is saved.
TEST(HiSpeed, EverySavedFrameIsANewCameraFrame) {
  ScopedLumoHome home;
  const TempDir out;
  const ProgramRun run = Lumocap({"--camera", "L1", "--pace", "realtime", "--skip", "0", "--frames",
                                  "8", "--format", "bmp", "--out", out.str(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Number(Summary(run.out), "repeats"), 0) << "lumocap never asked too early";
  const std::vector<fs::path> files = FilesIn(out.path());
  ASSERT_EQ(files.size(), 8u);
  for (size_t i = 1; i < files.size(); ++i) {
    EXPECT_NE(ReadAll(files[i - 1]), ReadAll(files[i])) << files[i] << " repeats the frame before";
  }
}

// The L1 in its default Hi-Speed mode, asked as fast as lumocap can and without a warm-up:
// judged on new frames alone, sixty of them settle.
TEST(HiSpeed, SixtyFramesOfTheL1Settle) {
  ScopedLumoHome home;
  const ProgramRun run = Lumocap({"--camera", "L1", "--pace", "fast", "--skip", "0", "--frames",
                                  "60", "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run.out);
  EXPECT_EQ(Text(summary, "exposureState"), "settled") << run.out;
  EXPECT_EQ(Number(summary, "skipped"), 0);
}

// The picture controls reach the colour separation: a brightness target is where the exposure
// settles, and a manual white balance tints the picture.
TEST(PictureControls, ActOnTheFrames) {
  ScopedLumoHome home;
  constexpr int kTarget = 110;
  const ProgramRun target =
      Lumocap({"--camera", "S1", "--pace", "fast", "--brightness", std::to_string(kTarget), "-n",
               "1", "--save", "none", "--json"});
  ASSERT_EQ(target.status, 0) << target.err;
  const JsonValue summary = Summary(target.out);
  EXPECT_EQ(Text(summary, "exposureState"), "settled");
  {
    PluggedCamera camera("S1");
    const int brightness =
        BrightnessAtStoredExposure(static_cast<uint16_t>(Number(summary, "shutter")),
                                   static_cast<uint16_t>(Number(summary, "gain")));
    EXPECT_TRUE(InDeadBandOnAnotherFrame(brightness, kTarget)) << "brightness " << brightness;
  }

  const TempDir out;
  const auto meanRedAndBlue = [&](const std::vector<std::string>& controls) {
    std::vector<std::string> args = {"--camera", "S1",  "--pace", "fast",
                                     "--bits",   "24",  "-n",     "1",
                                     "--format", "bmp", "-o",     (out.path() / "p.bmp").string()};
    args.insert(args.end(), controls.begin(), controls.end());
    const ProgramRun run = Lumocap(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> rgb = BmpPixelsTopDown(ReadAll(out.path() / "p.bmp"), 3);
    double red = 0, blue = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      red += rgb[i];
      blue += rgb[i + 2];
    }
    return std::pair{red / double(rgb.size() / 3), blue / double(rgb.size() / 3)};
  };
  const auto [plainRed, plainBlue] = meanRedAndBlue({});
  const auto [tintedRed, tintedBlue] = meanRedAndBlue({"--red", "100", "--blue", "-100"});
  EXPECT_GT(tintedRed - tintedBlue, plainRed - plainBlue + 40) << "the manual balance did not act";
}

}  // namespace
}  // namespace lumo::test
