// The settings key through the registry hive: defaults, limits, values that are no numbers, a
// hive that does not parse, and the round trip through the level meter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "levelmeter/audiogauge.h"
#include "platform/base/registry.h"
#include "tests/support/scoped_env.h"
#include "twain/source_settings.h"

namespace lumo::twain {
namespace {

// The level meter is state of the whole process, so SetUp puts its thresholds and gain back to
// known values before each test. The stored settings live under home_, which is made anew for each
// test, so no test sees the key another one wrote.
class SourceSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    const LevelEventValues defaults{0, 20, 35, 127};
    ASSERT_EQ(lmSetEventValue(&defaults, 15), 1);
    ASSERT_EQ(lmSetLevelVal(1.0f), 1);
  }

  // Creates the key when it is missing, so calling any helper below makes it exist. A test about a
  // missing key must therefore read the settings before using one. The caller closes the handle.
  HKEY Key() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  void PutNumber(const char* name, uint32_t value) {
    HKEY key = Key();
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // The bytes go in exactly as given, and the size is the string's own. A text therefore has to
  // carry its terminator inside the data, as in std::string("50\0", 3).
  void PutRaw(const char* name, DWORD type, const std::string& data) {
    HKEY key = Key();
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
  }
  // Empty for a missing value, for another type, and for data longer than four bytes, because the
  // query then fails. A test can so tell a stored 0 from nothing stored.
  std::optional<uint32_t> Number(const char* name) {
    HKEY key = Key();
    uint32_t value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD) return {};
    return value;
  }
  // The query sets size to the stored byte count, so the result keeps the terminator that was
  // stored and comparisons must include it.
  std::string Text(const char* name) {
    HKEY key = Key();
    char text[256] = {};
    DWORD size = sizeof text;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return std::string(text, size);
  }

  lumo::test::ScopedLumoHome home_;
};

TEST_F(SourceSettingsTest, WithoutTheKeyTheDefaultsHoldAndTheMeterKeepsItsOwn) {
  // These differ from the values SetUp gives the meter, so the checks at the end show that
  // applying settings without stored thresholds or gain changes nothing.
  const LevelEventValues own{0, 30, 50, 127};
  ASSERT_EQ(lmSetEventValue(&own, 15), 1);
  ASSERT_EQ(lmSetLevelVal(2.5f), 1);
  const SourceSettings settings = ReadSourceSettings();
  EXPECT_FALSE(settings.selfTimer);
  EXPECT_TRUE(settings.soundAssist);
  EXPECT_EQ(settings.timerWait, 3);
  // With no key at all there is no reception to apply. Once the key exists but lacks the value, it
  // reads as 10, as the Self-Timer rows further down expect.
  EXPECT_FALSE(settings.reception);
  ApplyToLevelMeter(settings);
  LevelEventValues now{};
  lmGetEventValue(&now);
  EXPECT_EQ(now.LevelLow, 30);
  EXPECT_EQ(now.LevelHigh, 50);
  EXPECT_FLOAT_EQ(lmGetLevelVal(), 2.5f);
}

// One value to store and all four settings expected after it, so a number that lands in the wrong
// setting shows up too.
struct StoredNumber {
  const char* name;
  uint32_t stored;
  bool selfTimer;
  bool soundAssist;
  uint8_t wait;
  uint32_t reception;
};

class StoredNumberTest : public SourceSettingsTest,
                         public testing::WithParamInterface<StoredNumber> {};

TEST_P(StoredNumberTest, ReadsWithinItsLimits) {
  const StoredNumber& c = GetParam();
  PutNumber(c.name, c.stored);
  const SourceSettings settings = ReadSourceSettings();
  EXPECT_EQ(settings.selfTimer, c.selfTimer);
  EXPECT_EQ(settings.soundAssist, c.soundAssist);
  EXPECT_EQ(settings.timerWait, c.wait);
  EXPECT_EQ(settings.reception, c.reception);
}

// Any number but 0 switches a flag on, as 7 and 2 show. TimerWait counts from 3 to 12, and 2, 13
// and 15 fall back to 3. Reception keeps 100, while 5, 101 and the largest 32-bit number fall back
// to 10. The lower-case row finds the same value because registry names ignore case.
INSTANTIATE_TEST_SUITE_P(Values, StoredNumberTest,
                         testing::Values(StoredNumber{"Self-Timer", 1, true, true, 3, 10},
                                         StoredNumber{"Self-Timer", 7, true, true, 3, 10},
                                         StoredNumber{"Self-Timer", 0, false, true, 3, 10},
                                         StoredNumber{"Sound", 0, false, false, 3, 10},
                                         StoredNumber{"Sound", 2, false, true, 3, 10},
                                         StoredNumber{"TimerWait", 2, false, true, 3, 10},
                                         StoredNumber{"TimerWait", 3, false, true, 3, 10},
                                         StoredNumber{"TimerWait", 12, false, true, 12, 10},
                                         StoredNumber{"TimerWait", 13, false, true, 3, 10},
                                         StoredNumber{"TimerWait", 15, false, true, 3, 10},
                                         StoredNumber{"timerwait", 7, false, true, 7, 10},
                                         StoredNumber{"Reception", 5, false, true, 3, 10},
                                         StoredNumber{"Reception", 100, false, true, 3, 100},
                                         StoredNumber{"Reception", 101, false, true, 3, 10},
                                         StoredNumber{"Reception", 0xFFFFFFFF, false, true, 3,
                                                      10}));

TEST_F(SourceSettingsTest, ValuesThatAreNoNumbersReadAsMissing) {
  // Each value would change a setting if its bytes or text were taken at face value: the timer on,
  // a wait of 7, the sound off, a reception of 50. The defaults below show that a wrong type or
  // length counts as missing.
  PutRaw("Self-Timer", REG_SZ, std::string("1\0", 2));
  PutRaw("TimerWait", REG_BINARY, std::string("\x07\x00", 2));
  PutRaw("Sound", REG_BINARY, std::string("\0\0\0\0\0\0\0\0", 8));
  PutRaw("Reception", REG_SZ, std::string("50\0", 3));
  const SourceSettings settings = ReadSourceSettings();
  EXPECT_FALSE(settings.selfTimer);
  EXPECT_TRUE(settings.soundAssist);
  EXPECT_EQ(settings.timerWait, 3);
  EXPECT_EQ(settings.reception, 10u);
}

TEST_F(SourceSettingsTest, StoredThresholdsAndGainGoToTheMeter) {
  // Reception is the gain in tenths, so 25 has to reach the meter as 2.5.
  PutNumber("Reception", 25);
  PutNumber("Checker", 0x10000 + 12);  // only the low 16 bits count
  PutNumber("Over", 60);
  ApplyToLevelMeter(ReadSourceSettings());
  LevelEventValues now{};
  lmGetEventValue(&now);
  EXPECT_EQ(now.LevelLow, 12);
  EXPECT_EQ(now.LevelHigh, 60);
  // No maximum was stored, so the meter keeps the one from SetUp.
  EXPECT_EQ(now.LevelMax, 127);
  EXPECT_FLOAT_EQ(lmGetLevelVal(), 2.5f);
}

TEST_F(SourceSettingsTest, OneStoredThresholdLeavesTheOtherAndDisorderedOnesAreRefused) {
  // Only the upper threshold is stored, so the lower one must stay at the meter's 20.
  PutNumber("Over", 90);
  ApplyToLevelMeter(ReadSourceSettings());
  LevelEventValues now{};
  lmGetEventValue(&now);
  EXPECT_EQ(now.LevelLow, 20);
  EXPECT_EQ(now.LevelHigh, 90);

  // A lower threshold of 100 above an upper one of 40 is refused as a pair. Neither half is taken,
  // and the meter stays at 20 and 90 from the step before.
  PutNumber("Checker", 100);
  PutNumber("Over", 40);
  ApplyToLevelMeter(ReadSourceSettings());
  lmGetEventValue(&now);
  EXPECT_EQ(now.LevelLow, 20);
  EXPECT_EQ(now.LevelHigh, 90);
}

TEST_F(SourceSettingsTest, EndOfWindowWritesEveryValueInItsOrder) {
  SettingsAtEnd end;
  end.selfTimer = true;
  end.soundAssist = false;
  end.timerWait = 9;
  end.live = false;
  end.captureDevice = " Lumo USB Camera";
  // The end settings name no thresholds or gain themselves. WithLevelMeterValues has to fetch them
  // from the meter, which is why 15, 70 and 23 are expected in the key below.
  const LevelEventValues meter{0, 15, 70, 127};
  ASSERT_EQ(lmSetEventValue(&meter, 15), 1);
  ASSERT_EQ(lmSetLevelVal(2.3f), 1);
  StoreSourceSettings(WithLevelMeterValues(end));

  std::vector<std::string> names;
  HKEY key = Key();
  for (DWORD i = 0;; ++i) {
    char name[64];
    // The call overwrites size with the length of the name it found, so it must be reset to the
    // full buffer on each pass. The loop ends at the first index without a value.
    DWORD size = sizeof name;
    if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.push_back(name);
  }
  RegCloseKey(key);
  // The list is compared in order, so moving a write in StoreSourceSettings breaks this test even
  // when the values stay right.
  EXPECT_EQ(names, (std::vector<std::string>{"Self-Timer", "Sound", "TimerWait", "Live",
                                             "CaptureDevice", "Checker", "Over", "Reception"}));
  EXPECT_EQ(Number("Self-Timer"), 1u);
  EXPECT_EQ(Number("Sound"), 0u);
  EXPECT_EQ(Number("TimerWait"), 9u);
  EXPECT_EQ(Number("Live"), 0u);
  // The leading blank belongs to the name: 16 characters and the terminator make 17 bytes.
  EXPECT_EQ(Text("CaptureDevice"), std::string(" Lumo USB Camera\0", 17));
  EXPECT_EQ(Number("Checker"), 15u);
  EXPECT_EQ(Number("Over"), 70u);
  EXPECT_EQ(Number("Reception"), 23u);

  // And read back at the next start.
  lmSetLevelVal(1.0f);
  // The meter has just been moved to 1.0, so a reception of 23 can only come from the key.
  const SourceSettings next = ReadSourceSettings();
  EXPECT_TRUE(next.selfTimer);
  EXPECT_FALSE(next.soundAssist);
  EXPECT_EQ(next.timerWait, 9);
  EXPECT_EQ(next.reception, 23u);
  EXPECT_EQ(next.greenToYellow, 15);
  EXPECT_EQ(next.yellowToRed, 70);
}

TEST_F(SourceSettingsTest, OutOfRangeValuesAreStoredBackAsTheirDefaults) {
  PutNumber("TimerWait", 15);
  PutNumber("Reception", 5);
  // Without the apply step the store would write 40 from this gain. Reading turns the stored 5
  // into 10, applying makes that a gain of 1.0, and storing writes 10 again.
  lmSetLevelVal(4.0f);
  const SourceSettings start = ReadSourceSettings();
  ApplyToLevelMeter(start);
  SettingsAtEnd end;
  end.timerWait = start.timerWait;
  StoreSourceSettings(WithLevelMeterValues(end));
  EXPECT_EQ(Number("TimerWait"), 3u);
  EXPECT_EQ(Number("Reception"), 10u);
}

TEST_F(SourceSettingsTest, WithoutADriverTheStoredChoiceIsKept) {
  PutRaw("CaptureDevice", REG_SZ, std::string(" Lumo USB Camera\0", 17));
  // captureDevice was never set here, and storing must then leave the old text alone rather than
  // blank it.
  StoreSourceSettings(SettingsAtEnd{});
  EXPECT_EQ(Text("CaptureDevice"), std::string(" Lumo USB Camera\0", 17));
}

TEST_F(SourceSettingsTest, AHiveThatDoesNotParseGivesTheDefaultsAndIsNotLost) {
  {
    // Written straight to the file, past the registry calls. The inner block closes the stream, so
    // the text is on disk before the first read.
    std::ofstream hive(home_.hive());
    hive << "this is no registry file\n[[[\n";
  }
  const SourceSettings settings = ReadSourceSettings();
  EXPECT_FALSE(settings.selfTimer);
  EXPECT_TRUE(settings.soundAssist);
  EXPECT_EQ(settings.timerWait, 3);
  SettingsAtEnd end;
  end.timerWait = 5;
  StoreSourceSettings(end);
  EXPECT_EQ(ReadSourceSettings().timerWait, 5);
  // The hive is read, stored and read again, yet only one copy may be set aside. The name is
  // matched by its beginning, so whatever follows it does not matter.
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    if (entry.path().filename().string().rfind("HKCU.reg.corrupt", 0) == 0) ++kept;
  }
  EXPECT_EQ(kept, 1) << "the unreadable hive is kept aside";
}

TEST(ReceptionFromGain, TenthsSurviveSinglePrecision) {
  for (uint32_t tenths = 1; tenths <= 100; ++tenths) {
    // Most tenths have no exact float: 2.3f lies just below 2.3, and cutting its exact product
    // with 10 would give 22 instead of 23.
    EXPECT_EQ(ReceptionFromGain(static_cast<float>(tenths) / 10.0f), tenths);
  }
  // Half a tenth is not rounded up: 12.5 gives 12. Zero and negative gains give 0 instead of
  // wrapping to a huge unsigned number.
  EXPECT_EQ(ReceptionFromGain(1.25f), 12u);
  EXPECT_EQ(ReceptionFromGain(0.0f), 0u);
  EXPECT_EQ(ReceptionFromGain(-1.0f), 0u);
}

}  // namespace
}  // namespace lumo::twain
