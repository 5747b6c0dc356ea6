/*
 * Translates between registry values and the fields of the format and source structures. Choices
 * are stored as words and looked up in one table per setting, by text when reading and by code
 * when writing; quantities are stored as numbers. Range checks happen on reading only, so saving
 * writes the numbers as they stand. Each public function opens the key for itself, apart from the
 * removal, which works on the key's path.
 */
#include "controller/settings_store.h"

#include <strings.h>

#include <algorithm>
#include <span>

#include "controller/color_format_depth.h"
#include "controller/settings_key.h"
#include "controller/size_classes.h"

namespace lumo::controller {
namespace {

// One table entry serves both directions, so a word added to a table can be read and written at
// once.
struct Word {
  const char* text;
  int code;
};

constexpr Word kBooleanWords[] = {{"true", 1}, {"false", 0}};
constexpr Word kDisplaySizeWords[] = {{"Double", kSizeDouble}, {"Full", kSizeFull},
                                      {"Half", kSizeHalf},     {"Quarter", kSizeQuarter},
                                      {"CIF", kSizeCif},       {"QCIF", kSizeQcif}};
constexpr Word kColorFormatWords[] = {{"GRAY8", kColorFormatGray8},
                                      {"FAST16", kColorFormatFast16},
                                      {"STILL16", kColorFormatStill16},
                                      {"FAST24", kColorFormatFast24},
                                      {"STILL24", kColorFormatStill24}};
constexpr Word kIrisWords[] = {{"auto", 1}, {"target", 2}, {"manual", 3}};
constexpr Word kSharpnessWords[] = {{"soft", 0}, {"standard", 1}, {"hard", 2}};

constexpr uint16_t kDefaultGamma = 18;

// Case is ignored: "quarter" finds "Quarter" and gives kSizeQuarter.
int CodeOfWord(std::span<const Word> words, const std::string& text, int unrecognised) {
  for (const Word& word : words) {
    if (strcasecmp(word.text, text.c_str()) == 0) return word.code;
  }
  return unrecognised;
}

// Returns null for a code without a word, which WriteWord takes as nothing to write.
const char* WordOfCode(std::span<const Word> words, int code) {
  for (const Word& word : words) {
    if (word.code == code) return word.text;
  }
  return nullptr;
}

// There are two separate fallbacks. An absent value is replaced by defaultWord, which is then
// looked up like a stored one; a stored text that is in no table entry, including the empty string
// ReadText gives for a value of another type, yields `unrecognised`.
int ReadWord(const SettingsKey& key, const char* name, std::span<const Word> words,
             const char* defaultWord, int unrecognised) {
  return CodeOfWord(words, key.ReadText(name).value_or(defaultWord), unrecognised);
}

// A code outside the table leaves the previously stored word in place.
void WriteWord(const SettingsKey& key, const char* name, std::span<const Word> words, int code) {
  if (const char* word = WordOfCode(words, code)) key.WriteText(name, word);
}

// Negative balances are stored as 32-bit patterns: -5 is written as 0xFFFFFFFB, its low half
// 0xFFFB turns back into -5 as int16_t, and the clamp leaves it alone. A stored 300 becomes 100.
int32_t ReadBalance(const SettingsKey& key, const char* name) {
  const auto low = static_cast<int16_t>(key.ReadNumber(name).value_or(0) & 0xFFFF);
  return std::clamp<int32_t>(low, -100, 100);
}

// The minimum wins when the bounds cross.
uint16_t ReadBounded(const SettingsKey& key, const char* name, uint16_t defaultValue,
                     uint16_t minimum, uint16_t maximum) {
  // Only the low 16 bits count, and they are taken before the bounds: 65546 is seen as 10.
  const auto low = static_cast<uint16_t>(key.ReadNumber(name).value_or(defaultValue) & 0xFFFF);
  return std::max(std::min(low, maximum), minimum);
}

// Shared by both savers of the exposure, so the value names cannot drift apart.
void WriteExposure(const SettingsKey& key, const CSVideoSource& source) {
  key.WriteNumber("Shutter", source.Shutter);
  key.WriteNumber("Gain", source.Gain);
}

}  // namespace

void ReadSettings(const DeviceProfile& profile, CSVideoFormat& format, CSVideoSource& source) {
  const SettingsKey key = SettingsKey::OpenForReading();

  format.Zoom = static_cast<uint8_t>(ReadWord(key, "Zoom", kBooleanWords, "true", 1));
  const int colorFormat =
      ReadWord(key, "Color Format", kColorFormatWords, "FAST16", kColorFormatFast16);
  format.ColorFormat = static_cast<uint16_t>(colorFormat);
  format.HighQuality = HighQualityOf(colorFormat);
  int displaySize = ReadWord(key, "Display Size", kDisplaySizeWords, "Full", kSizeFull);
  // A class the camera has no row for turns into Full before the index is looked up, so the two
  // fields agree. With a table that lacks Double, a stored "Double" gives kSizeFull and the first
  // Full row, or row 0 if there is none.
  if (!FindClassRow(profile, displaySize)) displaySize = kSizeFull;
  format.DisplaySize = static_cast<uint16_t>(displaySize);
  format.SizeIndex = static_cast<uint16_t>(ClassRow(profile, displaySize));

  source.IrisMode = ReadWord(key, "Auto IRIS", kIrisWords, "auto", 1);
  source.AutoWhiteBalance = ReadWord(key, "Auto White Balance", kBooleanWords, "true", 1);
  source.Red = ReadBalance(key, "Red");
  source.Green = ReadBalance(key, "Green");
  source.Blue = ReadBalance(key, "Blue");
  source.Shutter =
      ReadBounded(key, "Shutter", profile.ShutterDefault, profile.ShutterMin, profile.ShutterMax);
  source.Gain = ReadBounded(key, "Gain", profile.GainDefault, profile.GainMin, profile.GainMax);
  source.Sharpness = ReadWord(key, "Sharpness", kSharpnessWords, "standard", 1);
  // A stored 300 becomes 255, while 65536 becomes 0 because the mask comes first.
  source.Brightness = static_cast<uint16_t>(
      std::min<uint32_t>(key.ReadNumber("Brightness").value_or(0) & 0xFFFF, 255));
  // Zero is replaced after the cut to 16 bits, so 65536 also gives the default of 18. There is no
  // upper bound.
  const auto gamma = static_cast<uint16_t>(key.ReadNumber("Gamma").value_or(kDefaultGamma));
  source.Gamma = gamma == 0 ? kDefaultGamma : gamma;

  format.BitCount = BitCountOf(colorFormat);
}

void SaveVideoSource(const CSVideoSource& source) {
  const SettingsKey key = SettingsKey::OpenForWriting();
  WriteWord(key, "Auto IRIS", kIrisWords, source.IrisMode);
  WriteWord(key, "Auto White Balance", kBooleanWords, source.AutoWhiteBalance);
  key.WriteNumber("Red", static_cast<uint32_t>(source.Red));
  key.WriteNumber("Green", static_cast<uint32_t>(source.Green));
  key.WriteNumber("Blue", static_cast<uint32_t>(source.Blue));
  WriteExposure(key, source);
  WriteWord(key, "Sharpness", kSharpnessWords, source.Sharpness);
  key.WriteNumber("Brightness", source.Brightness);
  key.WriteNumber("Gamma", source.Gamma);
}

// Only the three choices are stored. ReadSettings derives SizeIndex, HighQuality and BitCount from
// them again, using the profile at hand.
void SaveVideoFormat(const CSVideoFormat& format) {
  const SettingsKey key = SettingsKey::OpenForWriting();
  WriteWord(key, "Zoom", kBooleanWords, format.Zoom);
  WriteWord(key, "Color Format", kColorFormatWords, format.ColorFormat);
  WriteWord(key, "Display Size", kDisplaySizeWords, format.DisplaySize);
}

// The temporary key lives until the end of the statement, so both values are written before its
// destructor closes the handle.
void SaveExposure(const CSVideoSource& source) {
  WriteExposure(SettingsKey::OpenForWriting(), source);
}

std::optional<std::string> ReadCurrentDriver() {
  return SettingsKey::OpenForReading().ReadText("Current Driver");
}

void SaveCurrentDriver(const std::string& name) {
  SettingsKey::OpenForWriting().WriteText("Current Driver", name.c_str());
}

// The vendor key above the settings key stays.
long RemoveSettings() { return RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath); }

}  // namespace lumo::controller
