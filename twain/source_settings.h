// The data source's settings under HKEY_CURRENT_USER\Software\Orvik\Lumo\TWAIN_32: read when the
// main window starts, written when it ends. The microphone gain and the level thresholds live in
// the level meter; the settings only carry them across sessions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumo::twain {

inline constexpr char kSettingsKey[] = "Software\\Orvik\\Lumo\\TWAIN_32";

inline constexpr uint8_t kMinTimerWait = 3;
inline constexpr uint8_t kMaxTimerWait = 12;
inline constexpr uint8_t kDefaultTimerWait = 3;
// "Reception" is the gain in tenths.
inline constexpr uint32_t kMinReception = 10;
inline constexpr uint32_t kMaxReception = 100;
inline constexpr uint32_t kDefaultReception = 10;

// A countdown length as stored or chosen: anything outside 3..12 is 3.
uint8_t ValidTimerWait(uint32_t seconds);
// The gain in tenths as the settings and the gain slider show it.
uint32_t ReceptionFromGain(float gain);

struct SourceSettings {
  bool selfTimer = false;
  bool soundAssist = true;
  uint8_t timerWait = kDefaultTimerWait;
  // Only when the key exists; then the gain always (10 when missing or out of range) and each
  // threshold when it is stored.
  std::optional<uint32_t> reception;
  std::optional<uint16_t> greenToYellow;
  std::optional<uint16_t> yellowToRed;
};

SourceSettings ReadSourceSettings();
// Hands the stored gain and thresholds to the level meter (gain first, then both thresholds in
// one call whose mask names those present).
void ApplyToLevelMeter(const SourceSettings& settings);

struct SettingsAtEnd {
  bool selfTimer = false;
  bool soundAssist = true;
  uint8_t timerWait = kDefaultTimerWait;
  bool live = true;
  // The description of the connected driver; without one the stored choice is kept.
  std::optional<std::string> captureDevice;
  uint16_t greenToYellow = 0;
  uint16_t yellowToRed = 0;
  float gain = 1.0f;
};

// The level meter's current gain and thresholds filled in.
SettingsAtEnd WithLevelMeterValues(SettingsAtEnd settings);
// Creates the key when needed; writes nothing when it cannot be opened.
void StoreSourceSettings(const SettingsAtEnd& settings);

}  // namespace lumo::twain
