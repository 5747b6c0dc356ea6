/*
 * Owns one registry key handle for as long as a read or a series of writes lasts. A failed open
 * yields an object with a null handle instead of an error, and the accessors test for it: reads
 * then return nothing and writes do nothing. The destructor closes the handle if there is one.
 */
#include "controller/settings_key.h"

#include <cstring>

namespace lumo::controller {

SettingsKey SettingsKey::OpenForReading() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS) {
    key = nullptr;
  }
  return SettingsKey(key);
}

SettingsKey SettingsKey::OpenForWriting() {
  HKEY vendor = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kVendorKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &vendor, nullptr) == ERROR_SUCCESS) {
    // The handle is closed at once, and a failure here is passed over: the second create alone
    // decides whether the object gets a handle.
    RegCloseKey(vendor);
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    key = nullptr;
  }
  return SettingsKey(key);
}

SettingsKey::~SettingsKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

// Nothing comes back for a missing value or one longer than the buffer. A value of another type
// gives an empty string, so a caller's value_or default does not replace it.
std::optional<std::string> SettingsKey::ReadText(const char* name) const {
  if (key_ == nullptr) return std::nullopt;
  char buffer[64] = {};
  DWORD type = 0;
  DWORD size = sizeof(buffer);
  if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type != REG_SZ) return std::string();
  // A value that fills all 64 bytes is cut to 63. "Full" stored as 4 bytes or, with its
  // terminator, as 5 reads the same, since strnlen stops at the terminator.
  size = size < sizeof(buffer) ? size : sizeof(buffer) - 1;
  return std::string(buffer, strnlen(buffer, size));
}

std::optional<uint32_t> SettingsKey::ReadNumber(const char* name) const {
  if (key_ == nullptr) return std::nullopt;
  uint32_t value = 0;
  DWORD type = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value)) {
    return std::nullopt;
  }
  return value;
}

void SettingsKey::WriteText(const char* name, const char* text) const {
  if (key_ == nullptr) return;
  RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text)));
}

void SettingsKey::WriteNumber(const char* name, uint32_t value) const {
  if (key_ == nullptr) return;
  RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

}  // namespace lumo::controller
