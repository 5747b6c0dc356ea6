/*
 * Drives the colour conversion library through its exported calls and checks pictures, completed
 * formats and stored sources against worked values. The exports take no context handle, so state
 * lives inside the library from InitCS until ReleaseCS, and the fixture releases it after each
 * test. A render needs InitCS first, then a valid format, which makes the engine; the source may
 * be set before or after the format. DoCS then turns a raw frame into the destination picture and,
 * in the automatic modes, writes a new shutter and gain into the stored source, which the exposure
 * tests read back after each frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "colour/tests/lumoclr_library.h"

namespace lumo::colour::test {
namespace {

// Gives each test the shared library table and releases the context afterwards. TearDown also runs
// when an ASSERT leaves a test early, so a failed test does not hand its context to the next one;
// CallsWithoutContextOrEngineFail depends on starting with none.
class ColourLibrary : public ::testing::Test {
 protected:
  const Lumoclr& cs = Library();
  void TearDown() override { cs.ReleaseCS(); }

  // Opens a context with the given row and source; the row comes back completed.
  CSVideoFormat Open(int32_t cfaType, CSVideoFormat format, const CSVideoSource& source) {
    // EXPECT is used because ASSERT needs a function returning void. A failure here is recorded,
    // but the test goes on with whatever the row then holds.
    EXPECT_EQ(cs.InitCS(cfaType), 1);
    // The format is a by-value copy, so the library completes the copy and the caller's row keeps
    // its zeros. Callers must take sizes, edges and the black column from the returned format.
    EXPECT_EQ(cs.SetCSVideoFormat(&format), 1);
    EXPECT_EQ(cs.SetCSVideoSource(&source), 1);
    return format;
  }
};

// One input of uniform samples at 100 with black at 0, and the bytes every output pixel must have.
struct UniformCase {
  int32_t cfaType;
  uint16_t colorFormat;
  uint8_t expected[3];  // blue, green, red
};

TEST_F(ColourLibrary, UniformFrameGivesTheWorkedColours) {
  const UniformCase cases[] = {{512, 4, {243, 246, 246}}, {768, 4, {245, 211, 211}}};
  for (const UniformCase& c : cases) {
    // The second pass calls InitCS with the first context still open, and Open expects that to
    // succeed as well.
    const CSVideoFormat f =
        Open(c.cfaType, RowFormat(338, 242, 14, c.colorFormat, 24), ManualSource());
    const std::vector<uint8_t> raw = UniformFrame(f, 100, 0);
    // None of the expected bytes is 0xEE, so a pixel that DoCS leaves unwritten fails the
    // comparison. The buffer holds 320 x 240 x 3 = 230400 bytes.
    std::vector<uint8_t> dest(DestinationBytes(f), 0xEE);
    ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
    for (size_t i = 0; i < dest.size(); i += 3) {
      ASSERT_EQ(dest[i], c.expected[0]) << "CfaType " << c.cfaType << " pixel " << i / 3;
      ASSERT_EQ(dest[i + 1], c.expected[1]) << "CfaType " << c.cfaType << " pixel " << i / 3;
      ASSERT_EQ(dest[i + 2], c.expected[2]) << "CfaType " << c.cfaType << " pixel " << i / 3;
    }
  }
}

TEST_F(ColourLibrary, SixteenBitPixelsKeepTheTopBitsAndBit15) {
  const CSVideoFormat f = Open(512, RowFormat(338, 242, 14, 2, 16), ManualSource());
  const std::vector<uint8_t> raw = UniformFrame(f, 100, 0);
  std::vector<uint16_t> dest(DestinationBytes(f) / 2, 0);
  // Bit 15 is set beforehand in one pixel and left clear in the others, so the test sees both that
  // the bit survives and that the render does not set it by itself.
  dest[5] = 0x8000;
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  // Red goes to bits 10 to 14, green to 5 to 9 and blue to 0 to 4, each cut to its top five bits.
  // 246 >> 3 and 243 >> 3 are both 30, so the word is 0x7BDE, and pixel 5 must read 0xFBDE.
  const uint16_t word = (246 >> 3 << 10) | (246 >> 3 << 5) | (243 >> 3);
  EXPECT_EQ(dest[0], word);
  EXPECT_EQ(dest[5], word | 0x8000);
  EXPECT_EQ(dest.back(), word);
}

TEST_F(ColourLibrary, BlackLevelIsTheBlackColumnOverThePictureLinesButTheLast) {
  // Linear grey shows the black offset almost unscaled: (P - BLK8 / 4) / 2 with an odd pair sum
  // P, so one unit of BLK8 / 4 changes the byte.
  const CSVideoFormat f = Open(512, RowFormat(338, 242, 14, 6, 8), ManualSource());
  std::vector<uint8_t> raw(static_cast<size_t>(f.FrameWidth) * f.FrameHeight);
  for (int32_t k = 0; k < f.FrameHeight; ++k) {
    for (int32_t x = 0; x < f.FrameWidth; ++x) {
      // Columns alternate 100 and 101, so two neighbours sum to 201 wherever the pair starts.
      raw[static_cast<size_t>(k) * f.FrameWidth + x] = static_cast<uint8_t>(100 + (x & 1));
    }
    const bool counted = k >= f.ActiveTop && k <= f.ActiveBottom - 2;
    raw[static_cast<size_t>(k) * f.FrameWidth + f.BlackColumn] = counted ? 8 : 255;
  }
  std::vector<uint8_t> dest(DestinationBytes(f));
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  // The black level of 8 gives BLK8 = 64 and an offset of 16, so each byte is (201 - 16) >> 1 =
  // 92.
  EXPECT_EQ(dest, std::vector<uint8_t>(dest.size(), (201 - 8 * 8 / 4) >> 1));
}

TEST_F(ColourLibrary, CompletesTheDefaultGeometryAndKeepsTheCarriedFields) {
  ASSERT_EQ(cs.InitCS(768), 1);
  CSVideoFormat f = RowFormat(338, 242, 14, 4, 24);
  // The carried fields get non-zero values so that one lost or cleared on the way shows up in the
  // byte comparison. The picture edges stay zero, which asks for the defaults.
  f.SensorLeft = 3;
  f.SensorTop = 1;
  f.CfaPhase = 1;
  f.SizeFlags = 0x100;
  f.Zoom = 1;
  f.Reserved39 = 0x5A;
  f.DisplaySize = 2;
  f.SizeIndex = 7;
  f.Reserved42[0] = 0xA5;
  f.HighQuality = 1;
  // Only the seven fields assigned below may differ from the input. The black column follows from
  // the margin: (14 + 1) / 2 + 322 + 2 - 1 = 330.
  CSVideoFormat expected = f;
  expected.ActiveLeft = 2;
  expected.ActiveRight = 322;
  expected.ActiveWidth = 320;
  expected.ActiveTop = 1;
  expected.ActiveBottom = 241;
  expected.ActiveHeight = 240;
  expected.BlackColumn = 330;
  ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
  EXPECT_EQ(std::memcmp(&f, &expected, sizeof(f)), 0);
  CSVideoFormat stored{};
  // The stored format must be the completed one, not the row as it was passed in.
  ASSERT_EQ(cs.GetCSVideoFormat(&stored), 1);
  EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(f)), 0);
}

TEST_F(ColourLibrary, CutsThePictureToMultiplesOfFour) {
  ASSERT_EQ(cs.InitCS(512), 1);
  CSVideoFormat f = RowFormat(331, 247, 6, 0, 8);
  ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
  // 331 - 6 - 2 = 323 columns give 320; 246 lines give 244.
  EXPECT_EQ(f.ActiveWidth, 320);
  EXPECT_EQ(f.ActiveRight, 322);
  EXPECT_EQ(f.ActiveHeight, 244);
  EXPECT_EQ(f.ActiveBottom, 245);
  // The rounded half of the margin is 3, so the column is 326, inside the 331-column frame.
  EXPECT_EQ(f.BlackColumn, (6 + 1) / 2 + 322 + 2 - 1);
}

// An unknown ColorFormat drops the engine, unlike the refused geometries in the next test, which
// leave the old engine usable. The caller's struct is untouched either way.
TEST_F(ColourLibrary, UnknownFormatLeavesNoEngineUntilAValidOne) {
  CSVideoFormat f = Open(768, RowFormat(338, 242, 14, 4, 24), ManualSource());
  const std::vector<uint8_t> raw = UniformFrame(f, 100, 0);
  std::vector<uint8_t> dest(DestinationBytes(f));
  CSVideoFormat bad = f;
  bad.ColorFormat = 9;
  const CSVideoFormat before = bad;
  EXPECT_EQ(cs.SetCSVideoFormat(&bad), 0);
  EXPECT_EQ(std::memcmp(&bad, &before, sizeof(bad)), 0);
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 0);
  // The context survived the refusal, so a valid format is enough to render again without another
  // InitCS or source.
  EXPECT_EQ(cs.SetCSVideoFormat(&f), 1);
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(dest[0], 245);
}

TEST_F(ColourLibrary, RefusesAGeometryThatReadsOutsideTheFrameAndKeepsTheOldOne) {
  const CSVideoFormat good = Open(512, RowFormat(338, 242, 14, 3, 24), ManualSource());
  // Each change spoils one thing in a row that is otherwise good. Picture fields left at zero
  // would be completed, while the values set here are taken as given: black column 338, for
  // instance, is one past the last column, 337.
  struct Case {
    const char* what;
    void (*change)(CSVideoFormat*);
  } cases[] = {
      {"left edge", [](CSVideoFormat* f) { f->ActiveLeft = 1; }},
      {"right edge", [](CSVideoFormat* f) { f->ActiveLeft = 2, f->ActiveRight = 337; }},
      {"bottom edge", [](CSVideoFormat* f) { f->ActiveTop = 2, f->ActiveBottom = 242; }},
      {"black column", [](CSVideoFormat* f) { f->BlackColumn = 338; }},
      {"negative black column", [](CSVideoFormat* f) { f->BlackColumn = -3; }},
      {"too narrow for statistics",
       [](CSVideoFormat* f) { f->ActiveLeft = 2, f->ActiveRight = 18; }},
      {"too low for statistics", [](CSVideoFormat* f) { f->ActiveTop = 1, f->ActiveBottom = 30; }},
      {"one grid line, no divisor",
       [](CSVideoFormat* f) { f->ActiveTop = 1, f->ActiveBottom = 41; }},
      {"empty frame", [](CSVideoFormat* f) { f->FrameWidth = 0; }},
      {"huge margin", [](CSVideoFormat* f) { f->RightMargin = -2147483647; }},
      {"bit count of another format", [](CSVideoFormat* f) { f->BitCount = 16; }},
      {"grey at 24 bits", [](CSVideoFormat* f) { f->ColorFormat = 0; }},
  };
  for (const Case& c : cases) {
    CSVideoFormat f = RowFormat(338, 242, 14, 3, 24);
    c.change(&f);
    // Taken after the change, so the comparison also proves that a refused call writes no
    // completed defaults back to the caller.
    const CSVideoFormat before = f;
    EXPECT_EQ(cs.SetCSVideoFormat(&f), 0) << c.what;
    EXPECT_EQ(std::memcmp(&f, &before, sizeof(f)), 0) << c.what;
    CSVideoFormat stored{};
    cs.GetCSVideoFormat(&stored);
    EXPECT_EQ(std::memcmp(&stored, &good, sizeof(good)), 0) << c.what;
  }
  // The engine made for the good format must still render after all the refusals.
  const std::vector<uint8_t> raw = UniformFrame(good, 100, 0);
  std::vector<uint8_t> dest(DestinationBytes(good));
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
}

TEST_F(ColourLibrary, CallsWithoutContextOrEngineFail) {
  CSVideoFormat f = RowFormat(338, 242, 14, 4, 24);
  CSVideoSource s = ManualSource();
  SpectrumCheckParams p{};
  std::vector<uint8_t> raw(338 * 242), dest(320 * 240 * 3);
  EXPECT_EQ(cs.SetCSVideoFormat(&f), 0);
  EXPECT_EQ(cs.GetCSVideoFormat(&f), 0);
  EXPECT_EQ(cs.SetCSVideoSource(&s), 0);
  EXPECT_EQ(cs.GetCSVideoSource(&s), 0);
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 0);
  EXPECT_EQ(cs.SetCSSpectrumCheck(&p), 0);

  // InitCS alone makes a context but no engine: rendering and the spectrum check still fail, while
  // the source can already be stored and read back.
  ASSERT_EQ(cs.InitCS(512), 1);
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 0);
  EXPECT_EQ(cs.SetCSSpectrumCheck(&p), 0);
  // The source is kept for the engine the next format makes.
  s.Shutter = 123;
  EXPECT_EQ(cs.SetCSVideoSource(&s), 1);
  CSVideoSource back{};
  EXPECT_EQ(cs.GetCSVideoSource(&back), 1);
  EXPECT_EQ(back.Shutter, 123);
  EXPECT_EQ(cs.SetCSVideoFormat(nullptr), 0);
  EXPECT_EQ(cs.GetCSVideoSource(nullptr), 0);
  ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
  // The engine exists from here on, so these two failures come from the null buffers alone.
  EXPECT_EQ(cs.DoCS(nullptr, raw.data()), 0);
  EXPECT_EQ(cs.DoCS(dest.data(), nullptr), 0);
}

// Starting shutter and gain with their bounds. The cases fill it by position, so the field order
// matters.
struct ExposureStart {
  uint16_t shutter, gain, shutterMin, shutterMax, gainMin, gainMax;
};

// Builds on ManualSource and replaces only the exposure fields, so white balance stays manual and
// cannot disturb an exposure case. Mode 1 aims at the built-in target, mode 2 at the source's own
// Brightness.
CSVideoSource AutomaticSource(int32_t irisMode, const ExposureStart& e) {
  CSVideoSource s = ManualSource();
  s.IrisMode = irisMode;
  s.Shutter = e.shutter;
  s.Gain = e.gain;
  s.ShutterMin = e.shutterMin;
  s.ShutterMax = e.shutterMax;
  s.GainMin = e.gainMin;
  s.GainMax = e.gainMax;
  return s;
}

// The stored source after one uniform frame.
CSVideoSource AfterUniformFrame(const Lumoclr& cs, const CSVideoFormat& f, uint8_t value) {
  // The black column is 0, so the measured brightness comes from the value alone. The source must
  // be read after DoCS, because the frame's exposure step is stored there.
  const std::vector<uint8_t> raw = UniformFrame(f, value, 0);
  std::vector<uint8_t> dest(DestinationBytes(f));
  CSVideoSource after{};
  EXPECT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  EXPECT_EQ(cs.GetCSVideoSource(&after), 1);
  return after;
}

struct ExposureCase {
  int32_t cfaType;
  ExposureStart start;
  uint16_t expectedShutter, expectedGain;
};

// A measured 35 is half the built-in target of 70, yet the shutter goes only from 400 to 480, a
// factor of 1.2 in one frame, and the gain stays. Brightness is set to 99 to show that mode 1 does
// not use it as the target.
TEST_F(ColourLibrary, AutomaticExposureTakesTheWorkedStep) {
  const ExposureCase cases[] = {{768, {400, 2000, 200, 675, 1200, 3000}, 480, 2000},
                                {512, {400, 600, 200, 823, 600, 1400}, 480, 600}};
  for (const ExposureCase& c : cases) {
    CSVideoSource s = AutomaticSource(1, c.start);
    s.Brightness = 99;
    s.Red = 7;
    s.Sharpness = 2;
    const CSVideoFormat f = Open(c.cfaType, RowFormat(338, 242, 14, 3, 24), s);
    // On this row each phase sums 9 x 7 grid samples and divides by 9 x 6, so a uniform 30
    // measures the worked brightness of 35.
    const CSVideoSource after = AfterUniformFrame(cs, f, 30);
    EXPECT_EQ(after.Shutter, c.expectedShutter) << c.cfaType;
    EXPECT_EQ(after.Gain, c.expectedGain) << c.cfaType;
    CSVideoSource rest = after;
    // Putting the two moved fields back must restore the source byte for byte.
    rest.Shutter = s.Shutter;
    rest.Gain = s.Gain;
    EXPECT_EQ(std::memcmp(&rest, &s, sizeof(s)), 0) << "only Shutter and Gain change";
  }
}

struct SettledCase {
  const char* what;
  int32_t cfaType;
  int32_t irisMode;
  uint16_t brightness;
  ExposureStart start;
  uint16_t expectedShutter, expectedGain;
};

// At the target, exposure holds only in a settled state. For CfaType 512 that is gain at its
// minimum or shutter at its maximum; for 768 it is gain at the pivot of 2000, above it with the
// longest shutter, or below it with the shortest. From another state it moves even though the
// brightness is right, as 400 and 900 become 823 and 600.
TEST_F(ColourLibrary, ExposureHoldsItsSettledStatesWithinTheDeadBand) {
  const ExposureStart lumaChroma = {0, 0, 200, 823, 600, 1400};
  const ExposureStart bayer = {0, 0, 200, 675, 1200, 3000};
  // Takes the bounds by value, so the two shared sets keep their zero shutter and gain.
  auto from = [](ExposureStart bounds, uint16_t shutter, uint16_t gain) {
    bounds.shutter = shutter;
    bounds.gain = gain;
    return bounds;
  };
  const SettledCase cases[] = {
      {"gain at its minimum", 512, 1, 0, from(lumaChroma, 400, 600), 400, 600},
      {"gain at its minimum, slow shutter", 512, 1, 0, {20, 600, 1, 823, 600, 1400}, 20, 600},
      {"shutter at its maximum", 512, 1, 0, from(lumaChroma, 823, 900), 823, 900},
      {"neither: both move", 512, 1, 0, from(lumaChroma, 400, 900), 823, 600},
      {"gain at the pivot", 768, 1, 0, from(bayer, 400, 2000), 400, 2000},
      {"boosting at the longest shutter", 768, 1, 0, from(bayer, 675, 2500), 675, 2500},
      {"attenuating at the shortest", 768, 1, 0, from(bayer, 200, 1500), 200, 1500},
      {"boosting below the longest", 768, 1, 0, from(bayer, 400, 2500), 675, 2500},
      {"own target twice the brightness", 768, 2, 140, from(bayer, 400, 2000), 480, 2000},
  };
  for (const SettledCase& c : cases) {
    CSVideoSource s = AutomaticSource(c.irisMode, c.start);
    // Used only by the mode 2 case: 140 against a measured 70 asks for twice the light and gives
    // the same step, 400 to 480, as the test above.
    s.Brightness = c.brightness;
    const CSVideoFormat f = Open(c.cfaType, RowFormat(338, 242, 14, 4, 24), s);
    // A uniform 60 measures 70 on this row: the built-in target exactly.
    const CSVideoSource after = AfterUniformFrame(cs, f, 60);
    EXPECT_EQ(after.Shutter, c.expectedShutter) << c.what;
    EXPECT_EQ(after.Gain, c.expectedGain) << c.what;
    cs.ReleaseCS();
  }
}

TEST_F(ColourLibrary, ManualExposureNeverMovesShutterOrGain) {
  for (int32_t mode : {0, 3, 7}) {
    CSVideoSource s = ManualSource();
    s.IrisMode = mode;
    const CSVideoFormat f = Open(768, RowFormat(338, 242, 14, 1, 16), s);
    // A frame this dark would raise the exposure in an automatic mode, so unchanged values show
    // that the mode is what holds them.
    const std::vector<uint8_t> raw = UniformFrame(f, 5, 0);
    std::vector<uint8_t> dest(DestinationBytes(f));
    for (int frame = 0; frame < 5; ++frame) ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
    CSVideoSource after{};
    cs.GetCSVideoSource(&after);
    EXPECT_EQ(after.Shutter, s.Shutter);
    EXPECT_EQ(after.Gain, s.Gain);
  }
}

TEST_F(ColourLibrary, DarkFrameRaisesTheShutterFirstThenTheGain) {
  CSVideoSource s = ManualSource();
  s.IrisMode = 1;
  s.Shutter = 100;
  s.ShutterMin = 1;
  s.ShutterMax = 823;
  s.Gain = 600;
  s.GainMin = 600;
  s.GainMax = 1400;
  const CSVideoFormat f = Open(512, RowFormat(338, 242, 14, 4, 24), s);
  // A uniform 10 measures about 11 against a target of 70, so the exposure has reason to rise on
  // every frame.
  const std::vector<uint8_t> raw = UniformFrame(f, 10, 0);
  std::vector<uint8_t> dest(DestinationBytes(f));
  int32_t lastShutter = s.Shutter;
  bool reachedMaximum = false;
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
    CSVideoSource after{};
    cs.GetCSVideoSource(&after);
    if (!reachedMaximum) {
      EXPECT_GT(after.Shutter, lastShutter);
      reachedMaximum = after.Shutter == 823;
      // The gain is not checked on the frame that reaches the maximum; the order is required only
      // for the frames before it.
      if (!reachedMaximum) {
        EXPECT_EQ(after.Gain, 600) << "gain rose before the shutter's maximum";
      }
    }
    lastShutter = after.Shutter;
  }
  ASSERT_TRUE(reachedMaximum);
  CSVideoSource after{};
  cs.GetCSVideoSource(&after);
  EXPECT_GT(after.Gain, 600);
  EXPECT_LE(after.Gain, 1400);
}

// Bayer FAST: green sites at 100, red and blue sites at `colour`. Renders `frames` frames.
std::vector<uint8_t> RenderBayerFast(const Lumoclr& cs, uint8_t colour, int frames,
                                     std::vector<uint8_t>* raw, const CSVideoFormat& f) {
  (void)cs;
  raw->assign(static_cast<size_t>(f.FrameWidth) * f.FrameHeight, 100);
  for (int32_t k = 0; k < f.FrameHeight; ++k) {
    for (int32_t x = 0; x < f.FrameWidth; ++x) {
      // The pattern is anchored at the picture's corner, not the frame's. Left of or above the
      // picture the sum can be negative, and comparing the remainder with 0 still finds the even
      // sites there.
      const bool green = ((k - f.ActiveTop) + (x - f.ActiveLeft)) % 2 == 0;
      (*raw)[static_cast<size_t>(k) * f.FrameWidth + x] = green ? 100 : colour;
    }
    (*raw)[static_cast<size_t>(k) * f.FrameWidth + f.BlackColumn] = 0;
  }
  std::vector<uint8_t> dest(DestinationBytes(f));
  // All frames go into one buffer, so the caller gets the last one, rendered with the balance the
  // earlier frames left behind.
  for (int i = 0; i < frames; ++i) cs.DoCS(dest.data(), raw->data());
  return dest;
}

TEST_F(ColourLibrary, AutomaticWhiteBalanceStopsAtItsLimitsAndRestartsWithANewFormat) {
  struct Case {
    uint8_t colour;
    // Applied to red and blue alike. Colour sites at 10 are far below green at 100 and drive the
    // balance to its upper limit; sites at 160 drive it to the lower one.
    int32_t manualAtLimit;  // the manual setting whose gain is the limit
  } cases[] = {{10, 100}, {160, -100}};
  for (const Case& c : cases) {
    CSVideoSource automatic = ManualSource();
    automatic.AutoWhiteBalance = 1;
    CSVideoFormat f = Open(768, RowFormat(338, 242, 14, 3, 24), automatic);
    std::vector<uint8_t> raw;
    const std::vector<uint8_t> first = RenderBayerFast(cs, c.colour, 1, &raw, f);
    const std::vector<uint8_t> second = RenderBayerFast(cs, c.colour, 1, &raw, f);
    const std::vector<uint8_t> settled = RenderBayerFast(cs, c.colour, 30, &raw, f);
    EXPECT_NE(first, second) << "the balance did not move";

    // Same format again: the balance state stays.
    ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
    EXPECT_EQ(RenderBayerFast(cs, c.colour, 1, &raw, f), settled);
    // Another format and back: it starts over.
    CSVideoFormat still = f;
    // Format 4 also has 24 bits, so the row stays valid and only the colour format differs.
    still.ColorFormat = 4;
    ASSERT_EQ(cs.SetCSVideoFormat(&still), 1);
    ASSERT_EQ(cs.SetCSVideoFormat(&f), 1);
    // Equality with the first picture shows a return to the starting balance, not merely some
    // change.
    EXPECT_EQ(RenderBayerFast(cs, c.colour, 1, &raw, f), first);

    CSVideoSource manual = ManualSource();
    // If the manual picture equals the settled one, the automatic balance stopped exactly at the
    // gain of this setting.
    manual.Red = manual.Blue = c.manualAtLimit;
    ASSERT_EQ(cs.SetCSVideoSource(&manual), 1);
    EXPECT_EQ(RenderBayerFast(cs, c.colour, 1, &raw, f), settled) << "colour " << int{c.colour};
    cs.ReleaseCS();
  }
}

TEST_F(ColourLibrary, ReleaseNeverFreesTheCallersBuffers) {
  const CSVideoFormat f = Open(512, RowFormat(338, 242, 14, 4, 24), ManualSource());
  // Plain heap blocks that the test itself owns. They are written and deleted after ReleaseCS, so
  // a library that had freed them would cause a use after free or a double free here.
  auto* raw = new uint8_t[static_cast<size_t>(f.FrameWidth) * f.FrameHeight]();
  auto* dest = new uint8_t[DestinationBytes(f)]();
  ASSERT_EQ(cs.DoCS(dest, raw), 1);
  ASSERT_EQ(cs.ReleaseCS(), 1);
  ASSERT_EQ(cs.InitCS(512), 1);  // a fresh context after release
  raw[0] = 1;
  dest[DestinationBytes(f) - 1] = 2;
  EXPECT_EQ(raw[0] + dest[DestinationBytes(f) - 1], 3);
  delete[] raw;
  delete[] dest;
}

// Renders the same random frame twice per CfaType and format, once with the reference kernels
// asked for, and compares whole buffers. Sharpness, gamma and phase vary with the format number,
// so gamma takes 10, 14, 18 and 22.
TEST_F(ColourLibrary, FastAndReferencePathsGiveTheSameBytesThroughDoCS) {
  // The fixed seed repeats the same frames on every run, so a mismatch can be reproduced.
  std::mt19937 rng(5);
  for (int32_t cfaType : {512, 768}) {
    for (uint16_t format = 0; format <= 8; ++format) {
      CSVideoSource s = ManualSource();
      s.Sharpness = format % 3;
      s.Gamma = 10 + 4 * (format % 4);
      s.Red = 40;
      s.Blue = -30;
      CSVideoFormat row = RowFormat(660, 482, 16, format, format == 5 ? 24 : BitsOf(format));
      row.CfaPhase = format % 2;
      std::vector<uint8_t> raw(660 * 482);
      for (uint8_t& b : raw) b = static_cast<uint8_t>(rng());
      std::vector<uint8_t> results[2];
      for (int path = 0; path < 2; ++path) {
        // The setting must be in place before Open makes the engine, and it lasts until after the
        // release, so each path gets a context of its own.
        lumo::test::ScopedEnv kernels("LUMO_COLOUR_KERNELS", path == 0 ? "reference" : nullptr);
        const CSVideoFormat f = Open(cfaType, row, s);
        // Format 5 copies all 482 frame lines, not the 480 picture lines, so DestinationBytes
        // would be 3840 bytes short. The zero fill makes the unwritten tail of each line equal in
        // both results.
        results[path].assign(format == 5 ? 640 * 3 * 482 : DestinationBytes(f), 0);
        ASSERT_EQ(cs.DoCS(results[path].data(), raw.data()), 1);
        cs.ReleaseCS();
      }
      EXPECT_EQ(results[0], results[1]) << "CfaType " << cfaType << " format " << format;
    }
  }
}

TEST_F(ColourLibrary, RawCopyIsTheFrameBottomUp) {
  ASSERT_EQ(cs.InitCS(768), 1);
  // At 8 bits the destination stride is the picture width, 320, and each 338-byte raw line would
  // overwrite the start of the one before.
  CSVideoFormat row = RowFormat(338, 242, 14, 5, 8);
  EXPECT_EQ(cs.SetCSVideoFormat(&row), 0);
  CSVideoFormat wide = RowFormat(338, 242, 14, 5, 24);
  ASSERT_EQ(cs.SetCSVideoFormat(&wide), 1);
  ASSERT_EQ(wide.ActiveWidth, 320);
  std::vector<uint8_t> raw(338 * 242);
  // Each raw line starts 338 x 7 mod 256 = 62 above the one before, so neighbouring lines differ
  // and a misplaced one is noticed.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7);
  const int32_t stride = 320 * 3;
  std::vector<uint8_t> dest(static_cast<size_t>(stride) * 242, 0);
  ASSERT_EQ(cs.DoCS(dest.data(), raw.data()), 1);
  for (int32_t i = 0; i < 242; ++i) {
    ASSERT_EQ(std::memcmp(&dest[static_cast<size_t>(241 - i) * stride], &raw[i * 338], 338), 0)
        << i;
  }
}

}  // namespace
}  // namespace lumo::colour::test
