/*
 * Captures frames from each simulated camera model and checks that the host's decoding gives back
 * the test scene. The fixture opens one camera per test; Frame turns a window, shutter and gain
 * into a capture, and Brightness and SceneColour decode the result with the functions of
 * host_decoding. The tests compare this with the scene's own constants, with a second exposure, or
 * with another window. The scene moves on from capture to capture, so frames of one test are not
 * identical even with equal settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hardware/test_scene.h"
#include "hardware/tests/camera_harness.h"
#include "hardware/tests/host_decoding.h"

namespace lumo::hardware {
namespace {

using test::CameraHarness;
using test::Colour;
using test::Row;

// One camera model with the windows and exposure limits the tests use. lumaChroma chooses which of
// the two decoders reads its mosaic.
struct ModelCase {
  const char* name;
  Row full;
  Row other;  // a second window: binned or cropped
  // The host's exposure range for the model, and the gain its automatic exposure rests at.
  uint16_t shutterMin;
  uint16_t shutterMax;
  uint16_t restingGain;
  bool lumaChroma;
};

void PrintTo(const ModelCase& m, std::ostream* out) { *out << m.name; }

const ModelCase kModels[] = {
    {"sim:L1", {7, 1, 660, 482, 16, false}, {5, 1, 332, 242, 8, true}, 10, 600, 2000, false},
    {"sim:S1", {8, 1, 325, 242, 1, false}, {86, 61, 165, 122, 1, false}, 1, 807, 600, true},
    {"sim:S2", {7, 1, 326, 242, 2, false}, {87, 61, 166, 122, 2, false}, 1, 807, 1000, true},
};

class PictureTest : public ::testing::TestWithParam<ModelCase> {
 protected:
  // Alternate setting 0 is opened before any frame is asked for. Each test gets a fresh camera.
  PictureTest() : harness_(GetParam().name) { harness_.Open(0); }

  std::vector<uint8_t> Frame(const Row& row, uint16_t shutter, uint16_t gain) {
    return harness_.CaptureFrame(harness_.SetupFor(row, shutter, gain));
  }
  int Brightness(const Row& row, uint16_t shutter, uint16_t gain) {
    const std::vector<uint8_t> f = Frame(row, shutter, gain);
    return test::Brightness(f, row, test::DefaultGeometry(row));
  }
  // The decoded colour of a scene rectangle (fractions of the field), seen through the full
  // window at a moderate exposure.
  Colour SceneColour(double u0, double u1, double v0, double v1) {
    const ModelCase& m = GetParam();
    const Row& row = m.full;
    const std::vector<uint8_t> f = Frame(row, Mid(m), m.restingGain);
    const int blk8 = test::BlackLevel8(f, row, test::DefaultGeometry(row));
    const int picture = row.frameWidth - row.rightMargin;
    // The corners are rounded down to even numbers, so the rectangle holds whole 2 x 2 cells of
    // the mosaic: on the L1, 0.3 of 644 columns is 193 and becomes 192. The minimum of 2 keeps out
    // the outermost columns and lines.
    const int x0 = std::max(2, static_cast<int>(u0 * picture)) & ~1;
    const int x1 = static_cast<int>(u1 * picture) & ~1;
    const int y0 = std::max(2, static_cast<int>(v0 * row.frameHeight)) & ~1;
    const int y1 = static_cast<int>(v1 * row.frameHeight) & ~1;
    return m.lumaChroma ? test::LumaChromaColour(f, row, blk8, x0, x1, y0, y1)
                        : test::BayerColour(f, row, blk8, x0, x1, y0, y1);
  }
  // A third of the sum of both limits, a moderate shutter: (10 + 600) / 3 = 203 for the L1 and (1
  // + 807) / 3 = 269 for the others.
  static uint16_t Mid(const ModelCase& m) {
    return static_cast<uint16_t>((m.shutterMin + m.shutterMax) / 3);
  }

  CameraHarness harness_;
};

TEST_P(PictureTest, NeutralPatchDecodesNeutral) {
  // Drawn in by 0.03 on each side, so that no sample from beyond the patch enters the mean.
  const Colour c = SceneColour(scene::kPatchLeft + 0.03, scene::kPatchRight - 0.03,
                               scene::kPatchTop + 0.03, scene::kPatchBottom - 0.03);
  // The ratios below say little about a dark patch, so a bright one is required first.
  ASSERT_GT(c.green, 100);
  EXPECT_NEAR(c.red / c.green, 1.0, 0.03);
  EXPECT_NEAR(c.blue / c.green, 1.0, 0.03);
}

TEST_P(PictureTest, RampIsNeutralAndRises) {
  double previous = 0;
  for (double u = 0.1; u < 0.9; u += 0.2) {
    // Narrow strips at growing u, each of which must be brighter than the last.
    const Colour c = SceneColour(u, u + 0.05, scene::kBarsBottom + 0.03, scene::kRampBottom - 0.03);
    EXPECT_GT(c.green, previous) << "at u " << u;
    EXPECT_NEAR(c.red / c.green, 1.0, 0.05) << "at u " << u;
    EXPECT_NEAR(c.blue / c.green, 1.0, 0.05) << "at u " << u;
    previous = c.green;
  }
}

// The angle of a colour on the hue circle in degrees: red 0, green 120, blue -120. Scaling all
// three channels alike leaves it unchanged, so the exposure does not matter when a bar is compared
// with its nominal colour.
double Hue(double r, double g, double b) {
  return std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180 / M_PI;
}

TEST_P(PictureTest, BarsKeepTheirHues) {
  for (int bar = 1; bar < scene::kBarCount; ++bar) {
    // Only the middle half of the bar, clear of its neighbours.
    const double u0 = (bar + 0.25) / scene::kBarCount;
    const double u1 = (bar + 0.75) / scene::kBarCount;
    const Colour c = SceneColour(u0, u1, 0.05, scene::kBarsBottom - 0.05);
    const Rgb& nominal = scene::kPalette[bar];
    double difference = Hue(c.red, c.green, c.blue) - Hue(nominal.r, nominal.g, nominal.b);
    // Folds the difference into -180 to 180, so that 350 degrees counts as -10.
    difference = std::remainder(difference, 360.0);
    EXPECT_LT(std::fabs(difference), 12.0) << "bar " << bar;
    // Still clearly coloured: the weakest channel well below the strongest.
    const double strongest = std::max({c.red, c.green, c.blue});
    const double weakest = std::min({c.red, c.green, c.blue});
    EXPECT_LT(weakest, 0.5 * strongest) << "bar " << bar;
  }
}

TEST_P(PictureTest, ExposureFollowsShutterAndGain) {
  const ModelCase& m = GetParam();
  // Half of Mid, so that the doubled shutter is still no more than Mid. For the L1 this is 101,
  // doubled to 202.
  const uint16_t base = Mid(m) / 2;
  const int single = Brightness(m.full, base, m.restingGain);
  const int twice = Brightness(m.full, base * 2, m.restingGain);
  EXPECT_NEAR(twice, 2.0 * single, 0.06 * twice) << "proportional to the shutter";
  int previous = -1;
  // About six steps up to Mid: on the L1 the step is 193 / 6 = 32, giving 10, 42 and so on to 202.
  for (uint16_t shutter = m.shutterMin; shutter < Mid(m); shutter += (Mid(m) - m.shutterMin) / 6) {
    const int b = Brightness(m.full, shutter, m.restingGain);
    EXPECT_GT(b, previous) << "shutter " << shutter;
    previous = b;
  }
  if (m.name == std::string("sim:S1")) return;  // its gain has one setting
  // 400 gain units are a factor 10^0.2 in brightness.
  const int raised = Brightness(m.full, base, m.restingGain + 400);
  // 10^0.2 is about 1.585, so a brightness of 50 should rise to about 79.
  EXPECT_NEAR(raised, single * std::pow(10.0, 0.2), 0.06 * raised);
}

TEST_P(PictureTest, BothWindowsSeeTheSameExposure) {
  const ModelCase& m = GetParam();
  const uint16_t shutter = Mid(m);
  const int full = Brightness(m.full, shutter, m.restingGain);
  const int other = Brightness(m.other, shutter, m.restingGain);
  // The second window sees another part of the scene, so allow for its content.
  EXPECT_NEAR(other, full, 0.25 * full);
  EXPECT_NEAR(harness_.camera().LastShutter(), shutter, 2.0) << "the register read back";
}

TEST_P(PictureTest, DefaultSceneSettlesWellInsideTheShutterRange) {
  const ModelCase& m = GetParam();
  // Brightness is affine in the shutter: find where it meets the host's target of 70.
  const uint16_t s1 = Mid(m) / 2;
  const uint16_t s2 = Mid(m);
  const double b1 = Brightness(m.full, s1, m.restingGain);
  const double b2 = Brightness(m.full, s2, m.restingGain);
  // The line through both measurements, solved for 70. With brightness 40 at shutter 101 and 80 at
  // 203, it gives 101 + 30 * 102 / 40 = 177.5.
  const double settled = s1 + (70 - b1) * (s2 - s1) / (b2 - b1);
  const double span = m.shutterMax - m.shutterMin;
  // A fifth of the range must remain at either end. The L1's span is 590, so its shutter has to
  // settle between 128 and 482.
  EXPECT_GT(settled, m.shutterMin + 0.2 * span);
  EXPECT_LT(settled, m.shutterMax - 0.2 * span);
}

TEST_P(PictureTest, CropShowsTheFieldAtFullResolution) {
  const ModelCase& m = GetParam();
  // The L1's second window is binned and has no sample-for-sample match in the full field, so a
  // crop of its own is used.
  const Row crop = m.name == std::string("sim:L1") ? Row{167, 121, 340, 242, 16, false} : m.other;
  const std::vector<uint8_t> full = Frame(m.full, Mid(m), m.restingGain);
  const std::vector<uint8_t> part = Frame(crop, Mid(m), m.restingGain);
  // Away from the moving disc, a crop sample equals the full-field sample at the same sensor
  // position up to noise.
  const int dx = crop.startColumn - m.full.startColumn;
  const int dy = crop.startLine - m.full.startLine;
  int compared = 0;
  double error = 0;
  // Only the upper third of the crop, to stay away from the disc.
  for (int y = 2; y < crop.frameHeight / 3; ++y) {
    for (int x = 2; x < crop.frameWidth - crop.rightMargin - 2; ++x) {
      const int a = part[size_t(y) * crop.frameWidth + x];
      const int b = full[size_t(y + dy) * m.full.frameWidth + x + dx];
      error += std::abs(a - b);
      ++compared;
    }
  }
  EXPECT_LT(error / compared, 2.0);
}

TEST_P(PictureTest, TheDiscMovesSlowly) {
  const ModelCase& m = GetParam();
  const std::vector<uint8_t> first = Frame(m.full, Mid(m), m.restingGain);
  std::vector<uint8_t> later;
  // Every capture lets the scene move on; only the last of the forty is kept.
  for (int i = 0; i < 40; ++i) later = Frame(m.full, Mid(m), m.restingGain);
  // The line through the disc's centre at the start, where its movement shows.
  const int line = static_cast<int>(scene::DiscAt(0).v * m.full.frameHeight);
  int changed = 0;
  for (int x = 0; x < m.full.frameWidth - m.full.rightMargin; ++x) {
    const size_t i = size_t(line) * m.full.frameWidth + x;
    // Differences up to 10 are taken for noise. Columns the disc has left count as well as those
    // it has reached.
    if (std::abs(first[i] - later[i]) > 10) ++changed;
  }
  EXPECT_GT(changed, 4);
  EXPECT_LT(changed, (m.full.frameWidth - m.full.rightMargin) / 3);
}

// Skips the four characters of "sim:", as a test name may not contain a colon.
INSTANTIATE_TEST_SUITE_P(Models, PictureTest, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name + 4); });

TEST(Mosaic, L1HasGreenAtThePictureOrigin) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  const Row row{7, 1, 660, 482, 16, false};
  const std::vector<uint8_t> f = harness.CaptureFrame(harness.SetupFor(row, 200, 2000));
  // Over the green bar (the fourth) only the green sites answer.
  const int x = static_cast<int>(3.5 / scene::kBarCount * 644) & ~1;
  const int y = 41;  // odd: the line of the origin
  auto s = [&](int line, int column) { return f[size_t(line) * 660 + column]; };
  EXPECT_GT(s(y, x), 60) << "green at (even column, odd line), as at the origin (2, 1)";
  EXPECT_GT(s(y + 1, x + 1), 60) << "green diagonally below";
  EXPECT_LT(s(y, x + 1), 20) << "red beside it";
  EXPECT_LT(s(y + 1, x), 20) << "blue below it";
}

}  // namespace
}  // namespace lumo::hardware
