/*
 * Checks how camera settings travel between the registry and the format and source structures:
 * defaults, words, numeric ranges, saving and removal. A test plants values through the fixture's
 * registry or saves a structure, then reads everything back with ReadWith and compares single
 * fields. The registry is shared state, so the table-driven tests clear it before each case to
 * keep an earlier value from showing through.
 */
#include "controller/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller/tests/camera_profiles.h"
#include "controller/tests/settings_registry.h"
#include "platform/base/registry.h"

namespace lumo::controller {
namespace {

using controller_test::L1Profile;
using controller_test::S1Profile;
using controller_test::SettingsRegistry;

struct Read {
  CSVideoFormat format{};
  CSVideoSource source{};
};

Read ReadWith(const DeviceProfile& profile) {
  Read read;
  // Shutter and Gain go in holding the profile's defaults, while the other fields go in as zero. A
  // non-zero result such as Gamma 18 from an empty registry therefore comes from ReadSettings
  // itself.
  read.source.Shutter = profile.ShutterDefault;
  read.source.Gain = profile.GainDefault;
  ReadSettings(profile, read.format, read.source);
  return read;
}

class SettingsStore : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this member's constructor and destructor
  // call Clear around every test body.
  SettingsRegistry registry_;
};

TEST_F(SettingsStore, EmptyRegistryGivesDefaults) {
  const DeviceProfile profile = L1Profile();
  const Read read = ReadWith(profile);
  EXPECT_EQ(read.format.DisplaySize, 0);
  EXPECT_EQ(read.format.SizeIndex, 0);
  EXPECT_EQ(read.format.ColorFormat, 1);
  EXPECT_EQ(read.format.HighQuality, 0);
  EXPECT_EQ(read.format.BitCount, 16);
  EXPECT_EQ(read.format.Zoom, 1);
  EXPECT_EQ(read.source.IrisMode, 1);
  EXPECT_EQ(read.source.AutoWhiteBalance, 1);
  EXPECT_EQ(read.source.Red, 0);
  EXPECT_EQ(read.source.Green, 0);
  EXPECT_EQ(read.source.Blue, 0);
  EXPECT_EQ(read.source.Shutter, profile.ShutterDefault);
  EXPECT_EQ(read.source.Gain, profile.GainDefault);
  EXPECT_EQ(read.source.Sharpness, 1);
  EXPECT_EQ(read.source.Brightness, 0);
  EXPECT_EQ(read.source.Gamma, 18);
}

TEST_F(SettingsStore, WordsReadWithoutCaseAndFallBack) {
  const DeviceProfile profile = L1Profile();
  // One row stores one word and looks at one field. A word that sets several fields takes several
  // rows: "still24" must give ColorFormat 4, BitCount 24 and HighQuality 1.
  struct Case {
    const char* value;
    const char* stored;
    int expected;
    int (*field)(const Read&);
  };
  // These lambdas capture nothing, so they convert to the plain function pointer in Case. The
  // braces in int{...} let the compiler reject a field type that could lose its value.
  const auto displaySize = [](const Read& r) { return int{r.format.DisplaySize}; };
  const auto sizeIndex = [](const Read& r) { return int{r.format.SizeIndex}; };
  const auto colorFormat = [](const Read& r) { return int{r.format.ColorFormat}; };
  const auto bitCount = [](const Read& r) { return int{r.format.BitCount}; };
  const auto highQuality = [](const Read& r) { return int{r.format.HighQuality}; };
  const auto zoom = [](const Read& r) { return int{r.format.Zoom}; };
  const auto iris = [](const Read& r) { return r.source.IrisMode; };
  const auto balance = [](const Read& r) { return r.source.AutoWhiteBalance; };
  const auto sharpness = [](const Read& r) { return r.source.Sharpness; };
  // Unknown words must give the same result as an empty registry: "Huge" gives size 0, "RGB32"
  // gives colour format 1, and "yes", "off" and "sharp" each give 1.
  const Case cases[] = {
      {"Display Size", "qcif", 4, displaySize},
      {"Display Size", "qcif", 4, sizeIndex},
      {"Display Size", "Double", 0, displaySize},  // the L1 table has no Double row
      {"Display Size", "Huge", 0, displaySize},
      {"Color Format", "still24", 4, colorFormat},
      {"Color Format", "still24", 24, bitCount},
      {"Color Format", "STILL24", 1, highQuality},
      {"Color Format", "GRAY8", 8, bitCount},
      {"Color Format", "GRAY8", 1, highQuality},
      {"Color Format", "FAST24", 0, highQuality},
      {"Color Format", "RGB32", 1, colorFormat},
      {"Zoom", "FALSE", 0, zoom},
      {"Zoom", "yes", 1, zoom},
      {"Auto IRIS", "Manual", 3, iris},
      {"Auto IRIS", "target", 2, iris},
      {"Auto IRIS", "true", 1, iris},
      {"Auto White Balance", "false", 0, balance},
      {"Auto White Balance", "off", 1, balance},
      {"Sharpness", "HARD", 2, sharpness},
      {"Sharpness", "sharp", 1, sharpness},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " = " + c.stored);
    registry_.Clear();
    registry_.SetText(c.value, c.stored, true);
    EXPECT_EQ(c.field(ReadWith(profile)), c.expected);
    // The second pass stores the same word one byte shorter, so a reader that counts on a stored
    // terminator, or always drops the last byte, fails here.
    registry_.Clear();
    registry_.SetText(c.value, c.stored, false);
    EXPECT_EQ(c.field(ReadWith(profile)), c.expected) << "stored without terminator";
  }
}

// Class and row must fall back together. Row 0 of the S1 table is Double, so an index left at 0
// would pair the Full class with the wrong row.
TEST_F(SettingsStore, QuarterOnATableWithoutQuarterReadsAsFull) {
  registry_.SetText("Display Size", "Quarter", false);
  const Read read = ReadWith(S1Profile());
  EXPECT_EQ(read.format.DisplaySize, 0);
  EXPECT_EQ(read.format.SizeIndex, 1);  // the S1's Full row
}

TEST_F(SettingsStore, NumbersAreRangeChecked) {
  const DeviceProfile profile = L1Profile();  // shutter 10 ... 600, gain 1000 ... 3000
  struct Case {
    const char* value;
    uint32_t stored;
    int expected;
    int (*field)(const Read&);
  };
  const auto red = [](const Read& r) { return r.source.Red; };
  const auto blue = [](const Read& r) { return r.source.Blue; };
  const auto shutter = [](const Read& r) { return int{r.source.Shutter}; };
  const auto gain = [](const Read& r) { return int{r.source.Gain}; };
  const auto brightness = [](const Read& r) { return int{r.source.Brightness}; };
  const auto gamma = [](const Read& r) { return int{r.source.Gamma}; };
  // The wide values show that the upper 16 bits are dropped before the range check. 0x10000 + 300
  // becomes 300, where checking first would give 600, and 0x12340005 becomes 5 rather than 100.
  // 0xFFF6 is 65526, which as a signed 16-bit number is -10. Gamma 0 is not moved to a nearest
  // bound but replaced by the default 18.
  const Case cases[] = {
      {"Red", static_cast<uint32_t>(-200), -100, red},
      {"Red", 0x12340005, 5, red},
      {"Red", 0x0000FFF6, -10, red},  // the low 16 bits are signed
      {"Blue", 150, 100, blue},
      {"Shutter", 900, 600, shutter},
      {"Shutter", 0, 10, shutter},
      {"Shutter", 0x10000 + 300, 300, shutter},
      {"Gain", 5000, 3000, gain},
      {"Gain", 2000, 2000, gain},
      {"Brightness", 300, 255, brightness},
      {"Brightness", 0xFFFF0010, 16, brightness},
      {"Gamma", 0, 18, gamma},
      {"Gamma", 22, 22, gamma},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " = " + std::to_string(c.stored));
    registry_.Clear();
    registry_.SetNumber(c.value, c.stored);
    EXPECT_EQ(c.field(ReadWith(profile)), c.expected);
  }
}

// The order of the two limits matters once they cross. 300 is first cut to the maximum 100 and
// then raised to the minimum 500; the other order would end at 100. std::clamp would not do here,
// since its behaviour is undefined when the low bound exceeds the high one.
TEST_F(SettingsStore, CrossedBoundsLetTheMinimumWin) {
  DeviceProfile profile = L1Profile();
  profile.ShutterMin = 500;
  profile.ShutterMax = 100;
  registry_.SetNumber("Shutter", 300);
  EXPECT_EQ(ReadWith(profile).source.Shutter, 500);
}

TEST_F(SettingsStore, NumberOfAnotherTypeKeepsItsDefault) {
  // The text would be a valid gamma if it were parsed, so getting 18 instead of 22 shows that the
  // stored type decides.
  registry_.SetText("Gamma", "22", true);
  EXPECT_EQ(ReadWith(L1Profile()).source.Gamma, 18);
}

TEST_F(SettingsStore, SavedFormatIsWrittenAsWords) {
  CSVideoFormat format{};
  format.Zoom = 0;
  format.ColorFormat = 4;
  format.DisplaySize = 3;
  SaveVideoFormat(format);
  // Text returns an optional, and an empty one never equals a word, so a value that was not
  // written fails these checks too.
  EXPECT_EQ(registry_.Text("Zoom"), "false");
  EXPECT_EQ(registry_.Text("Color Format"), "STILL24");
  EXPECT_EQ(registry_.Text("Display Size"), "CIF");
}

TEST_F(SettingsStore, SavedSourceRoundTripsAndSkipsCodesWithoutWords) {
  // Apart from IrisMode, the values lie within the L1's limits, such as shutter 321 in 10 ... 600
  // and gain 1500 in 1000 ... 3000. The range checks on reading thus leave them alone, and they
  // differ from the defaults, so a value that was not saved would show.
  CSVideoSource source{};
  source.IrisMode = 7;  // no word: not written
  source.AutoWhiteBalance = 0;
  source.Red = -40;
  source.Green = 12;
  source.Blue = 100;
  source.Shutter = 321;
  source.Gain = 1500;
  source.Sharpness = 2;
  source.Brightness = 90;
  source.Gamma = 14;
  SaveVideoSource(source);
  EXPECT_FALSE(registry_.Text("Auto IRIS").has_value());
  EXPECT_EQ(registry_.Text("Auto White Balance"), "false");
  EXPECT_EQ(registry_.Text("Sharpness"), "hard");

  const Read read = ReadWith(L1Profile());
  // With no word stored for code 7, the reader falls back to the default 1.
  EXPECT_EQ(read.source.IrisMode, 1);
  EXPECT_EQ(read.source.AutoWhiteBalance, 0);
  EXPECT_EQ(read.source.Red, -40);
  EXPECT_EQ(read.source.Green, 12);
  EXPECT_EQ(read.source.Blue, 100);
  EXPECT_EQ(read.source.Shutter, 321);
  EXPECT_EQ(read.source.Gain, 1500);
  EXPECT_EQ(read.source.Sharpness, 2);
  EXPECT_EQ(read.source.Brightness, 90);
  EXPECT_EQ(read.source.Gamma, 14);
}

TEST_F(SettingsStore, RemovingReturnsEverySettingToItsDefault) {
  // The stored word is the opposite of the default, so reading 1 afterwards is possible only if it
  // is gone.
  registry_.SetText("Zoom", "false", false);
  ASSERT_EQ(RemoveSettings(), ERROR_SUCCESS);
  EXPECT_EQ(ReadWith(L1Profile()).format.Zoom, 1);
}

}  // namespace
}  // namespace lumo::controller
