// The cameras the driver has brought up, found as the transport finds them: a device link
// "\\.\LUMODRV<n>" for each, and the first of the transport's profiles, in the order its
// settings give, whose channel opens on it. Opening a channel wakes the camera for a moment, as
// the transport's own scan does, and a channel opens for one owner at a time: a camera whose
// channel is in use is listed, but with no profile.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "integrations/client/transport_profiles.h"
#include "integrations/client/transport_settings.h"

namespace lumo::capture {

struct ListedCamera {
  int number = 0;       // the driver's device number
  std::string link;     // "\\.\LUMODRV0"
  std::string channel;  // the channel that opened; empty when none of the profiles opens
  int profile = -1;     // the index of that profile, -1 for none
  std::string profileName;
  std::string model;  // the profile's model without its size, "LUMO-L1"
  uint16_t usbProduct = 0;
  uint16_t usbRevision = 0;  // bcdDevice

  bool Reachable() const { return profile >= 0; }
};

// The driver's device numbers plugged now, ascending, learnt from the device links without
// opening any camera.
std::vector<int> PluggedDeviceNumbers();

// By device number. Empty when nothing is plugged. The caller holds ChannelProbeLock().
std::vector<ListedCamera> ListCameras(const std::vector<TransportProfile>& profiles,
                                      const TransportScan& scan);

// The same with the transport's own profiles and settings, under ChannelProbeLock(); null with
// `*error` when the transport plug-in cannot be loaded.
std::optional<std::vector<ListedCamera>> ListPluggedCameras(std::string* error);

// Held while camera channels are tried, so that a listing on one thread does not take a channel
// that an open on another is holding or about to find.
std::mutex& ChannelProbeLock();

}  // namespace lumo::capture
