// The transport's settings: REG_DWORD values under HKEY_CURRENT_USER\SOFTWARE\Orvik\Lumo\USB,
// maintained outside the transport, which only reads them.
#pragma once

#include "platform/base/types.h"

namespace lumo::transport {

struct UsbSetting {
  const char* name;
  DWORD defaultValue;
};

inline constexpr UsbSetting kSelectedDeviceNumber{"selected device number", 2};
inline constexpr UsbSetting kAutoScan{"auto scan", 1};
inline constexpr UsbSetting kLeaveOutFakeQvga{"fQ", 1};  // 0 leaves the fake-QVGA profile out
inline constexpr UsbSetting kTransMode{"TransMode", 1};
inline constexpr UsbSetting kKeyDisable{"key disable", 1};
inline constexpr UsbSetting kShowKeyState{"show key state", 0};

// The stored value, or the default when the key or value is missing or not a 4-byte REG_DWORD.
DWORD ReadUsbSetting(const UsbSetting& setting);

}  // namespace lumo::transport
