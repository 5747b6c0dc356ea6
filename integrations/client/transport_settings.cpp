#include "integrations/client/transport_settings.h"

#include "integrations/client/registry_number.h"
#include "platform/base/registry.h"

namespace lumo::capture {

namespace {

constexpr const char* kUsbKey = "SOFTWARE\\Orvik\\Lumo\\USB";
constexpr const char* kAutoScan = "auto scan";
constexpr const char* kFakeQvga = "fQ";
constexpr const char* kSelectedProfile = "selected device number";
// The transport's scan order; the fake-QVGA profile shares the LUMO-L1's channel.
constexpr int kScanOrder[] = {2, 4, 5, 3, 0, 1};
constexpr int kFakeQvgaProfile = 5;
constexpr DWORD kProfileCount = 6;

std::optional<std::pair<DWORD, std::vector<BYTE>>> ReadRaw(HKEY key, const char* name) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return std::pair{type, std::move(data)};
}

bool WriteNumber(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS;
}

bool IsEmpty(HKEY key) {
  char name[256];
  DWORD size = sizeof name;
  if (RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
      ERROR_NO_MORE_ITEMS) {
    return false;
  }
  size = sizeof name;
  return RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_NO_MORE_ITEMS;
}

}  // namespace

std::vector<int> TransportScan::ProfileOrder() const {
  if (!autoScan) {
    if (selectedProfile >= kProfileCount) return {};
    return {static_cast<int>(selectedProfile)};
  }
  std::vector<int> order;
  for (int profile : kScanOrder) {
    if (profile != kFakeQvgaProfile || fakeQvga) order.push_back(profile);
  }
  return order;
}

TransportScan ReadTransportScan() {
  TransportScan scan;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return scan;
  }
  // The transport takes a value only when it is a 4-byte REG_DWORD.
  scan.autoScan = ReadRegistryNumber(key, kAutoScan).value_or(1) == 1;
  scan.fakeQvga = ReadRegistryNumber(key, kFakeQvga).value_or(1) != 0;
  scan.selectedProfile = ReadRegistryNumber(key, kSelectedProfile).value_or(scan.selectedProfile);
  RegCloseKey(key);
  return scan;
}

std::unique_ptr<ScopedProfileChoice> ScopedProfileChoice::Make(int profile, std::string* error) {
  std::unique_ptr<ScopedProfileChoice> choice(new ScopedProfileChoice);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    *error = "cannot write the transport's settings to choose the camera";
    return nullptr;
  }
  choice->createdKey_ = disposition == REG_CREATED_NEW_KEY;
  for (const char* name : {kAutoScan, kSelectedProfile}) {
    choice->saved_.push_back({name, ReadRaw(key, name)});
  }
  const bool written =
      WriteNumber(key, kAutoScan, 0) && WriteNumber(key, kSelectedProfile, DWORD(profile));
  RegCloseKey(key);
  if (!written) {
    *error = "cannot write the transport's settings to choose the camera";
    return nullptr;  // what was written is taken back by the destructor
  }
  return choice;
}

ScopedProfileChoice::~ScopedProfileChoice() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  for (const Saved& saved : saved_) {
    if (saved.value) {
      RegSetValueExA(key, saved.name, 0, saved.value->first, saved.value->second.data(),
                     static_cast<DWORD>(saved.value->second.size()));
    } else {
      RegDeleteValueA(key, saved.name);
    }
  }
  const bool remove = createdKey_ && IsEmpty(key);
  RegCloseKey(key);
  if (remove) RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
}

}  // namespace lumo::capture
