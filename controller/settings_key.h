// The controller's registry key, HKEY_CURRENT_USER\SOFTWARE\Orvik\Lumo, opened for one read or
// one series of writes. Failures are silent: a value that cannot be read keeps its default, one
// that cannot be written is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/registry.h"

namespace lumo::controller {

inline constexpr const char* kVendorKeyPath = "SOFTWARE\\Orvik";
inline constexpr const char* kSettingsKeyPath = "SOFTWARE\\Orvik\\Lumo";

class SettingsKey {
 public:
  // Opens the existing key; a missing key reads every value as absent.
  static SettingsKey OpenForReading();
  // Creates the vendor key and then the settings key.
  static SettingsKey OpenForWriting();

  SettingsKey(SettingsKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  SettingsKey& operator=(SettingsKey&&) = delete;
  ~SettingsKey();

  // A text value of at most 63 characters, stored with or without its terminator.
  std::optional<std::string> ReadText(const char* name) const;
  std::optional<uint32_t> ReadNumber(const char* name) const;
  // Text is written without its terminator.
  void WriteText(const char* name, const char* text) const;
  void WriteNumber(const char* name, uint32_t value) const;

 private:
  explicit SettingsKey(HKEY key) : key_(key) {}
  HKEY key_;
};

}  // namespace lumo::controller
