/*
 * Looks up one registry value per call and opens the key anew each time, so an edited setting
 * counts from the next read.
 */
#include "transport/usb_settings.h"

#include "platform/base/registry.h"

namespace lumo::transport {

DWORD ReadUsbSetting(const UsbSetting& setting) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return setting.defaultValue;
  }
  DWORD value = setting.defaultValue;
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  const LONG result =
      RegQueryValueExA(key, setting.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A shorter value of another type also reads successfully, leaving value only partly
  // overwritten.
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    return setting.defaultValue;
  }
  return value;
}

}  // namespace lumo::transport
