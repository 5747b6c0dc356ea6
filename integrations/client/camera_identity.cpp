/*
 * Works out which camera is open from what the controller reports. The channel path is cut out of
 * the hardware report's text, and the profile is the first in the transport's table that fits the
 * camera's first size row and that channel. What cannot be found stays empty or "unknown" instead
 * of failing the call.
 */
#include "integrations/client/camera_identity.h"

#include <cstring>

#include "integrations/client/transport_profiles.h"

namespace lumo::capture {

namespace {

bool SameRow(const SizeTableEntry& a, const SizeTableEntry& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string DevicePath(const ControllerBinding& controller) {
  char report[1024];
  if (controller.GetHardwareInfo(report, sizeof report) == 0) return {};
  const char* device = std::strstr(report, "Device: ");
  if (device == nullptr) return {};
  device += std::strlen("Device: ");
  return std::string(device, std::strcspn(device, "\r\n"));
}

}  // namespace

CameraIdentity IdentifyCamera(const ControllerBinding& controller) {
  CameraIdentity identity{DevicePath(controller), "unknown"};
  HMODULE transport = GetModuleHandleA("BUSXFER.DLL");
  SizeTableEntry firstRow{};
  if (transport == nullptr || controller.GetCCDInformation(0x80, &firstRow) == 0) {
    return identity;
  }
  for (const TransportProfile& profile : ReadTransportProfiles(transport)) {
    if (!SameRow(profile.firstRow, firstRow)) continue;
    // Profiles can share a first row, so the channel tells them apart; without a reported channel
    // the row alone decides.
    if (!identity.device.empty() && !profile.OwnsChannel(identity.device)) continue;
    identity.profile = profile.model;
    break;
  }
  return identity;
}

}  // namespace lumo::capture
