#include "integrations/client/camera_list.h"

#include "common/transport_command.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::capture {

namespace {

constexpr const char* kLinkPrefix = "\\\\.\\LUMODRV";
constexpr const char* kSizeMark = " [";

class OpenedDevice {
 public:
  explicit OpenedDevice(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~OpenedDevice() {
    if (IsOpen()) CloseHandle(handle_);
  }
  OpenedDevice(const OpenedDevice&) = delete;
  OpenedDevice& operator=(const OpenedDevice&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The driver answers a query on an open channel with the camera's USB product and revision.
void QueryUsbIdentity(HANDLE channel, ListedCamera* camera) {
  TransportCommand query{};
  query.Opcode = kTransportOpcodeQuery;
  DWORD written = 0;
  if (WriteFile(channel, &query, sizeof query, &written, nullptr) == 0) return;
  camera->usbProduct = query.StartColumn;
  camera->usbRevision = query.StartLine;
}

}  // namespace

std::vector<ListedCamera> ListCameras(const std::vector<TransportProfile>& profiles,
                                      const TransportScan& scan) {
  std::vector<ListedCamera> cameras;
  const std::vector<int> order = scan.ProfileOrder();
  for (int number = 0; number < kDeviceNumbers; ++number) {
    ListedCamera camera;
    camera.number = number;
    camera.link = kLinkPrefix + std::to_string(number);
    if (!OpenedDevice(camera.link).IsOpen()) continue;
    for (int index : order) {
      if (index < 0 || static_cast<size_t>(index) >= profiles.size()) continue;
      const TransportProfile& profile = profiles[static_cast<size_t>(index)];
      const std::string channel = profile.ChannelPath(number);
      OpenedDevice opened(channel);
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
  return ListCameras(ReadTransportProfiles(transport->module()), ReadTransportScan());
}

}  // namespace lumo::capture
