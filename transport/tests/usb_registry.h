// The transport's settings as the tests write them, under the key the transport reads.
#pragma once

#include <gtest/gtest.h>

#include "platform/base/registry.h"

namespace lumo::transport::test {

constexpr const char* kUsbKey = "SOFTWARE\\Orvik\\Lumo\\USB";

inline void SetUsbSetting(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

}  // namespace lumo::transport::test
