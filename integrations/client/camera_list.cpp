/*
 * Lists cameras in two steps: the DOS device names give the device numbers, then each number is
 * tried with the profiles in the transport's order until a channel opens. That same channel
 * answers the USB identity query before it closes. ListPluggedCameras takes the probe lock itself,
 * and the mutex is not recursive, so it must not be called with the lock held.
 */
#include "integrations/client/camera_list.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "common/transport_command.h"
#include "integrations/client/channel_handle.h"
#include "platform/base/dos_devices.h"

namespace lumo::capture {

namespace {

constexpr const char* kDriverName = "LUMODRV";
constexpr const char* kLinkPrefix = "\\\\.\\";
constexpr const char* kSizeMark = " [";
constexpr size_t kLinkNamesSize = 8192;

// The driver answers a query on an open channel with the camera's USB product and revision.
void QueryUsbIdentity(HANDLE channel, ListedCamera* camera) {
  TransportCommand query{};
  query.Opcode = kTransportOpcodeQuery;
  DWORD written = 0;
  // The answer is read from the block that was sent, so a failed write leaves product and revision
  // at 0.
  if (WriteFile(channel, &query, sizeof query, &written, nullptr) == 0) return;
  camera->usbProduct = query.StartColumn;
  camera->usbRevision = query.StartLine;
}

}  // namespace

std::vector<int> PluggedDeviceNumbers() {
  std::vector<int> numbers;
  std::vector<char> names(kLinkNamesSize);
  // A null device name asks for all names, returned one after another, each ended by a zero and
  // the whole list by an empty string.
  if (QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size())) == 0) {
    return numbers;
  }
  const size_t prefix = std::strlen(kDriverName);
  // The driver numbers its devices with one digit, so the names sort as the numbers do.
  for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1) {
    // Letter case is ignored, but exactly one character must follow the driver name: "lumodrv1"
    // passes, "LUMODRV" and "LUMODRV10" do not.
    if (strncasecmp(name, kDriverName, prefix) != 0 || std::strlen(name) != prefix + 1) continue;
    const char digit = name[prefix];
    if (digit >= '0' && digit < '0' + kDeviceNumbers) numbers.push_back(digit - '0');
  }
  return numbers;
}

std::vector<ListedCamera> ListCameras(const std::vector<TransportProfile>& profiles,
                                      const TransportScan& scan) {
  std::vector<ListedCamera> cameras;
  const std::vector<int> order = scan.ProfileOrder();
  for (int number : PluggedDeviceNumbers()) {
    ListedCamera camera;
    camera.number = number;
    camera.link = kLinkPrefix + (kDriverName + std::to_string(number));
    for (int index : order) {
      // The order comes from the settings, not from the profile table, so an index outside the
      // table is skipped.
      if (index < 0 || static_cast<size_t>(index) >= profiles.size()) continue;
      const TransportProfile& profile = profiles[static_cast<size_t>(index)];
      const std::string channel = profile.ChannelPath(number);
      // Lives for one pass of the loop: open during the query, closed by the break, so listing a
      // camera does not keep it in use.
      const ChannelHandle opened(channel);
      if (!opened.IsOpen()) continue;
      QueryUsbIdentity(opened.get(), &camera);
      camera.channel = channel;
      camera.profile = index;
      camera.profileName = profile.model;
      camera.model = profile.model.substr(0, profile.model.find(kSizeMark));
      break;
    }
    cameras.push_back(std::move(camera));
  }
  return cameras;
}

std::optional<std::vector<ListedCamera>> ListPluggedCameras(std::string* error) {
  const std::unique_ptr<TransportLibrary> transport = TransportLibrary::Load();
  if (!transport) {
    *error = "cannot load the transport plug-in LUMOPLUG/BUSXFER.DLL";
    return std::nullopt;
  }
  const std::vector<TransportProfile> profiles = ReadTransportProfiles(transport->module());
  const TransportScan scan = ReadTransportScan();
  const std::lock_guard<std::mutex> lock(ChannelProbeLock());
  return ListCameras(profiles, scan);
}

std::mutex& ChannelProbeLock() {
  // A local static is initialised once even when threads race to it, so they all lock the same
  // mutex.
  static std::mutex lock;
  return lock;
}

}  // namespace lumo::capture
