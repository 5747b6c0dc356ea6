#include "integrations/client/attached_cameras.h"

#include <algorithm>

#include "integrations/client/transport_profiles.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::capture {

namespace {

// Opened as the transport opens it; opening a channel wakes the camera, closing puts it back to
// standby.
HANDLE OpenChannel(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// A profile's name is the model followed by its capture mode in brackets.
std::string ModelOf(const std::string& profileName) {
  return profileName.substr(0, profileName.find(" ["));
}

}  // namespace

std::vector<AttachedCamera> ListAttachedCameras() {
  const std::unique_ptr<TransportLibrary> transport = TransportLibrary::Load();
  if (!transport) return {};
  const std::vector<TransportProfile> profiles = ReadTransportProfiles(transport->module());
  std::vector<AttachedCamera> cameras;
  for (int number = 0; number < kDeviceNumbers; ++number) {
    for (const TransportProfile& profile : profiles) {
      const std::string path = profile.ChannelPath(number);
      const HANDLE channel = OpenChannel(path);
      if (channel == INVALID_HANDLE_VALUE) continue;
      CloseHandle(channel);
      cameras.push_back({number, path, ModelOf(profile.model)});
      break;
    }
  }
  return cameras;
}

// The device itself opens without a channel, and opening it so touches nothing.
bool StillAttached(const AttachedCamera& camera) {
  const std::string device = camera.channel.substr(0, camera.channel.rfind('\\'));
  const HANDLE handle = OpenChannel(device);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

EarlierCamerasHeld::EarlierCamerasHeld(const std::vector<AttachedCamera>& cameras, int chosen) {
  for (const AttachedCamera& camera : cameras) {
    if (camera.number >= chosen) continue;
    const HANDLE channel = OpenChannel(camera.channel);
    if (channel != INVALID_HANDLE_VALUE) channels_.push_back(channel);
  }
}

EarlierCamerasHeld::~EarlierCamerasHeld() {
  for (HANDLE channel : channels_) CloseHandle(channel);
}

}  // namespace lumo::capture
