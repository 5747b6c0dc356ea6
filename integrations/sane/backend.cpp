#include "integrations/sane/backend.h"

#include <algorithm>

#include "integrations/client/camera_list.h"
#include "integrations/sane/controller_session.h"
#include "integrations/sane/debug_log.h"

namespace lumo::sane {

namespace {

// The maker and the product's long name, as the supported-device list knows the family.
constexpr const char* kVendor = "Orvik";
constexpr const char* kProduct = "Vistrel";
constexpr const char* kType = "webcam";
constexpr SANE_Int kBuild = 1;

// The driver's device number names the device: "lumo:0" through SANE's dll backend.
std::string DeviceName(int number) { return std::to_string(number); }

std::string ModelName(const std::string& cameraModel) {
  return std::string(kProduct) + " " + cameraModel;
}

}  // namespace

Backend& Backend::Instance() {
  static Backend backend;
  return backend;
}

SANE_Status Backend::Init(SANE_Int* versionCode) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (versionCode != nullptr) {
    *versionCode = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, SANE_CURRENT_MINOR, kBuild);
  }
  config_ = ReadBackendConfig(ConfigFolders());
  initialised_ = true;
  return SANE_STATUS_GOOD;
}

void Backend::Exit() {
  // Declared first, so the libraries are unloaded after the scan's thread has ended.
  std::unique_ptr<capture::ControllerBinding> unloading;
  std::unique_ptr<CameraHandle> closing;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    openHandle_.store(nullptr);
    closing = std::move(open_);
    unloading = std::move(controller_);
    Publish({});
    initialised_ = false;
  }
  // The scan's thread is waited for outside the lock.
  closing.reset();
}

// The cameras plugged now that a profile opens; the one this process has open is listed as it
// was when opened, since its channel is taken while a scan runs.
std::vector<Backend::ListedDevice> Backend::Scan() const {
  std::string error;
  const std::optional<std::vector<capture::ListedCamera>> cameras =
      capture::ListPluggedCameras(&error);
  if (!cameras) {
    DebugLog(kDebugErrors, "%s", error.c_str());
    return {};
  }
  const CameraHandle* open = open_.get();
  std::vector<ListedDevice> devices;
  for (const capture::ListedCamera& camera : *cameras) {
    const bool isOpen = open != nullptr && open->Camera().number == camera.number;
    if (!camera.Reachable() && !isOpen) continue;
    const capture::ListedCamera& listed = camera.Reachable() ? camera : open->Camera();
    devices.push_back({listed, DeviceName(listed.number), ModelName(listed.model)});
  }
  return devices;
}

// The list stays valid until the next listing or sane_exit, as SANE requires.
void Backend::Publish(const std::vector<ListedDevice>& devices) {
  listed_ = devices;
  devices_.clear();
  for (const ListedDevice& device : listed_) {
    devices_.push_back({device.name.c_str(), kVendor, device.model.c_str(), kType});
  }
  deviceList_.clear();
  for (const SANE_Device& device : devices_) deviceList_.push_back(&device);
  deviceList_.push_back(nullptr);
}

SANE_Status Backend::GetDevices(const SANE_Device*** list) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!initialised_ || list == nullptr) return SANE_STATUS_INVAL;
  Publish(Scan());
  *list = deviceList_.data();
  return SANE_STATUS_GOOD;
}

SANE_Status Backend::Open(SANE_String_Const name, SANE_Handle* handle) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!initialised_ || handle == nullptr) return SANE_STATUS_INVAL;
  *handle = nullptr;
  if (open_ != nullptr) {
    DebugLog(kDebugErrors, "a Lumo camera is open in this program already");
    return SANE_STATUS_DEVICE_BUSY;
  }
  if (controller_ == nullptr) {
    std::string error;
    controller_ = capture::ControllerBinding::Load(&error);
    if (controller_ == nullptr) {
      DebugLog(kDebugErrors, "%s", error.c_str());
      return SANE_STATUS_IO_ERROR;
    }
  }
  // A camera open elsewhere in the process has its channel taken, so no listing finds it.
  if (ControllerInUse(*controller_)) {
    DebugLog(kDebugErrors, "the camera controller is open elsewhere in this program");
    return SANE_STATUS_DEVICE_BUSY;
  }
  const std::vector<ListedDevice> devices = Scan();
  const std::string wanted = name != nullptr ? name : "";
  const auto device = std::find_if(devices.begin(), devices.end(), [&](const auto& listed) {
    return wanted.empty() || listed.name == wanted;
  });
  if (device == devices.end()) {
    DebugLog(kDebugErrors, "no Lumo camera \"%s\"", wanted.c_str());
    return SANE_STATUS_INVAL;
  }
  const SANE_Status status =
      CameraHandle::Open(*controller_, device->camera, config_.warmUp, &open_);
  if (status != SANE_STATUS_GOOD) return status;
  DebugLog(kDebugScans, "opened camera %d, %s", device->camera.number, device->model.c_str());
  openHandle_.store(open_.get());
  *handle = open_.get();
  return SANE_STATUS_GOOD;
}

void Backend::Close(SANE_Handle handle) {
  std::unique_ptr<CameraHandle> closing;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (handle == nullptr || handle != open_.get()) return;
    openHandle_.store(nullptr);
    closing = std::move(open_);
  }
  // The scan's thread is waited for outside the lock.
  closing.reset();
}

CameraHandle* Backend::Find(SANE_Handle handle) const {
  CameraHandle* open = openHandle_.load();
  return handle != nullptr && handle == open ? open : nullptr;
}

}  // namespace lumo::sane
