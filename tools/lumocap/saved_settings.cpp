#include "tools/lumocap/saved_settings.h"

#include <optional>

#include "platform/base/hive_file.h"
#include "platform/base/registry.h"

namespace lumo::capture {

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Orvik\\Lumo";

std::optional<DWORD> StoredNumber(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string CheckExposureStored(Exposure expected) {
  std::optional<DWORD> shutter;
  std::optional<DWORD> gain;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    shutter = StoredNumber(key, "Shutter");
    gain = StoredNumber(key, "Gain");
    RegCloseKey(key);
  }
  if (shutter == expected.shutter && gain == expected.gain) return {};
  const std::string home = base::RegistryHome();
  return "the settings were not saved: HKCU.reg in " + (home.empty() ? "(no home)" : home) +
         " cannot be written";
}

}  // namespace lumo::capture
