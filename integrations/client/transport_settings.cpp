/*
 * Reads the transport's scan settings from the registry and works out which profiles it will try,
 * in order. The defaults in TransportScan stand in for a missing key or value, so reading never
 * fails.
 */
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

}  // namespace

std::vector<int> TransportScan::ProfileOrder() const {
  if (!autoScan) {
    // The number comes unchecked from the registry; 6 or more names no profile and gives an empty
    // order.
    if (selectedProfile >= kProfileCount) return {};
    return {static_cast<int>(selectedProfile)};
  }
  std::vector<int> order;
  for (int profile : kScanOrder) {
    // With the fake-QVGA profile off, the order is 2, 4, 3, 0, 1.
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
  // Any number but 0 turns this on, whereas "auto scan" must be exactly 1: a 2 there switches the
  // scan off.
  scan.fakeQvga = ReadRegistryNumber(key, kFakeQvga).value_or(1) != 0;
  scan.selectedProfile = ReadRegistryNumber(key, kSelectedProfile).value_or(scan.selectedProfile);
  RegCloseKey(key);
  return scan;
}

}  // namespace lumo::capture
