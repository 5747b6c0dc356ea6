/*
 * Carries the settings between the registry, the main window and the level meter. At the start
 * ReadSourceSettings replaces missing or unusable values with defaults, and ApplyToLevelMeter
 * passes on the gain and thresholds. At the end WithLevelMeterValues fetches these back from the
 * meter, and StoreSourceSettings writes everything out. Numbers are stored as REG_DWORD, with the
 * gain in tenths.
 */
#include "twain/source_settings.h"

#include <algorithm>
#include <iterator>

#include "levelmeter/audiogauge.h"
#include "platform/base/registry.h"

namespace lumo::twain {

namespace {

constexpr char kSelfTimer[] = "Self-Timer";
constexpr char kSound[] = "Sound";
constexpr char kTimerWait[] = "TimerWait";
constexpr char kReception[] = "Reception";
constexpr char kChecker[] = "Checker";
constexpr char kOver[] = "Over";
constexpr char kLive[] = "Live";
constexpr char kCaptureDevice[] = "CaptureDevice";
constexpr char kKeyClass[] = "CONFIG";

// Owns an opened key and closes it on every return path; copying is deleted because two owners
// would close it twice.
class Key {
 public:
  explicit Key(HKEY key) : key_(key) {}
  ~Key() { RegCloseKey(key_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

// A value read into four bytes, as every number here is; text or longer data is no number.
std::optional<uint32_t> ReadNumber(HKEY key, const char* name) {
  uint8_t data[4] = {};
  DWORD size = sizeof data;
  DWORD type = REG_NONE;
  // Data longer than four bytes fails here with ERROR_MORE_DATA; shorter data is caught by the
  // size test below.
  if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return {};
  if (type != REG_DWORD || size != sizeof data) return {};
  // Lowest byte first, the order WriteNumber uses, so the result does not depend on the processor:
  // bytes 2C 01 00 00 give 300.
  return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
         uint32_t{data[3]} << 24;
}

void WriteNumber(HKEY key, const char* name, uint32_t value) {
  const uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof data);
}

}  // namespace

uint8_t ValidTimerWait(uint32_t seconds) {
  if (seconds < kMinTimerWait || seconds > kMaxTimerWait) return kDefaultTimerWait;
  return static_cast<uint8_t>(seconds);
}

uint32_t ReceptionFromGain(float gain) {
  // The gain moves in tenths held in single precision: 2.3 must not read back as 22.
  const float tenths = gain * 10.0f + 0.001f;
  // The fraction is dropped: a gain of 1.5 gives 15.001 and so 15. Zero and below are caught
  // first, as converting a negative float to an unsigned type is undefined.
  return tenths <= 0.0f ? 0 : static_cast<uint32_t>(tenths);
}

SourceSettings ReadSourceSettings() {
  SourceSettings settings;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return settings;
  const Key key(opened);
  const auto selfTimer = ReadNumber(key.get(), kSelfTimer);
  // The two switches have opposite defaults: a missing value leaves the self-timer off but the
  // sound assist on, which only a stored 0 turns off.
  settings.selfTimer = selfTimer.has_value() && *selfTimer != 0;
  const auto sound = ReadNumber(key.get(), kSound);
  settings.soundAssist = !(sound.has_value() && *sound == 0);
  // A missing value becomes 0, which is out of range and so yields the default of 3.
  settings.timerWait = ValidTimerWait(ReadNumber(key.get(), kTimerWait).value_or(0));
  const uint32_t reception = ReadNumber(key.get(), kReception).value_or(kDefaultReception);
  settings.reception =
      reception >= kMinReception && reception <= kMaxReception ? reception : kDefaultReception;
  if (const auto checker = ReadNumber(key.get(), kChecker))
    settings.greenToYellow = static_cast<uint16_t>(*checker);
  if (const auto over = ReadNumber(key.get(), kOver))
    settings.yellowToRed = static_cast<uint16_t>(*over);
  return settings;
}

void ApplyToLevelMeter(const SourceSettings& settings) {
  // An empty reception means the key could not be opened, so the meter is left as it is.
  if (!settings.reception) return;
  lmSetLevelVal(static_cast<float>(*settings.reception) / 10.0f);
  LevelEventValues values{};
  uint32_t mask = 0;
  if (settings.greenToYellow) {
    values.LevelLow = *settings.greenToYellow;
    mask |= kLevelLowBit;
  }
  if (settings.yellowToRed) {
    values.LevelHigh = *settings.yellowToRed;
    mask |= kLevelHighBit;
  }
  // The meter refuses thresholds out of order and keeps its own.
  lmSetEventValue(&values, mask);
}

SettingsAtEnd WithLevelMeterValues(SettingsAtEnd settings) {
  LevelEventValues values{};
  // If the meter gives no values, the caller's thresholds stay.
  if (lmGetEventValue(&values)) {
    settings.greenToYellow = values.LevelLow;
    settings.yellowToRed = values.LevelHigh;
  }
  settings.gain = lmGetLevelVal();
  return settings;
}

void StoreSourceSettings(const SettingsAtEnd& settings) {
  HKEY created = nullptr;
  // RegCreateKeyExA takes the class as a non-const string, hence the writable copy.
  char keyClass[sizeof kKeyClass];
  std::copy(std::begin(kKeyClass), std::end(kKeyClass), keyClass);
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, keyClass, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const Key key(created);
  WriteNumber(key.get(), kSelfTimer, settings.selfTimer ? 1 : 0);
  WriteNumber(key.get(), kSound, settings.soundAssist ? 1 : 0);
  WriteNumber(key.get(), kTimerWait, ValidTimerWait(settings.timerWait));
  WriteNumber(key.get(), kLive, settings.live ? 1 : 0);
  if (settings.captureDevice) {
    const std::string& text = *settings.captureDevice;
    // A REG_SZ size includes the terminating null, hence the one added.
    RegSetValueExA(key.get(), kCaptureDevice, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  WriteNumber(key.get(), kChecker, settings.greenToYellow);
  WriteNumber(key.get(), kOver, settings.yellowToRed);
  // Stored without a range check; the check is made on reading, so a gain of 0.5 is written as 5
  // and comes back as 10.
  WriteNumber(key.get(), kReception, ReceptionFromGain(settings.gain));
}

}  // namespace lumo::twain
