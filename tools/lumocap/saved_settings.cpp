/*
 * Reads shutter and gain back from the current user's registry and compares them with the expected
 * exposure; on a mismatch the error text names the folder of the registry file. It has to run
 * after the controller has closed, since the values are stored then.
 */
#include "tools/lumocap/saved_settings.h"

#include <optional>

#include "integrations/client/registry_number.h"
#include "platform/base/hive_file.h"
#include "platform/base/registry.h"

namespace lumo::capture {

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Orvik\\Lumo";

}  // namespace

std::string CheckExposureStored(Exposure expected) {
  std::optional<DWORD> shutter;
  std::optional<DWORD> gain;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    shutter = ReadRegistryNumber(key, "Shutter");
    gain = ReadRegistryNumber(key, "Gain");
    RegCloseKey(key);
  }
  // An optional without a value equals no number, so a missing key or value counts as not stored,
  // even where 0 is expected.
  if (shutter == expected.shutter && gain == expected.gain) return {};
  const std::string home = base::RegistryHome();
  return "the settings were not saved: HKCU.reg in " + (home.empty() ? "(no home)" : home) +
         " cannot be written";
}

}  // namespace lumo::capture
