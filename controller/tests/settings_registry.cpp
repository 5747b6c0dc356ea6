/*
 * Plants and inspects values under one per-user registry key for the tests. The writers create the
 * key when it is absent, so they work straight after Clear, while the readers only open it and
 * answer nullopt when the key or value is missing or has another type. Each write and read closes
 * its handle before returning.
 */
#include "controller/tests/settings_registry.h"

#include <cstring>

#include "platform/base/registry.h"

namespace lumo::controller_test {
namespace {

constexpr const char* kKey = "SOFTWARE\\Orvik\\Lumo";

HKEY CreateKey() {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

}  // namespace

void SettingsRegistry::Clear() { RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik"); }

void SettingsRegistry::SetText(const char* name, const char* text, bool withTerminator) {
  HKEY key = CreateKey();
  // The size decides whether the terminator is stored: "22" takes 3 bytes with it and 2 without.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + (withTerminator ? 1 : 0)));
  RegCloseKey(key);
}

void SettingsRegistry::SetNumber(const char* name, uint32_t value) {
  HKEY key = CreateKey();
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

std::optional<std::string> SettingsRegistry::Text(const char* name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  char buffer[256] = {};
  // The last byte of the zeroed buffer is held back, so text stored without a terminator still
  // ends in a zero. Text over 255 bytes fails the query and gives nullopt.
  DWORD size = sizeof(buffer) - 1;
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::string(buffer);
}

std::optional<uint32_t> SettingsRegistry::Number(const char* name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  uint32_t value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

}  // namespace lumo::controller_test
