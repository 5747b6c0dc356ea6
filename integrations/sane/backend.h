// The backend's state in the process: initialised or not, the device list last handed out, the
// controller's libraries, and the one open device (the process has one controller).
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/sane/backend_config.h"
#include "integrations/sane/camera_handle.h"

namespace lumo::sane {

class Backend {
 public:
  static Backend& Instance();

  SANE_Status Init(SANE_Int* versionCode);
  void Exit();
  SANE_Status GetDevices(const SANE_Device*** list);
  SANE_Status Open(SANE_String_Const name, SANE_Handle* handle);
  void Close(SANE_Handle handle);
  // The open device `handle` names, or null: a handle is checked before every use.
  CameraHandle* Find(SANE_Handle handle) const;

 private:
  struct ListedDevice {
    capture::ListedCamera camera;
    std::string name;
    std::string model;
  };
  std::vector<ListedDevice> Scan() const;
  void Publish(const std::vector<ListedDevice>& devices);

  mutable std::mutex mutex_;
  bool initialised_ = false;
  BackendConfig config_;
  std::unique_ptr<capture::ControllerBinding> controller_;
  std::unique_ptr<CameraHandle> open_;
  // Read by sane_cancel without the lock, which a signal handler must not take.
  std::atomic<CameraHandle*> openHandle_{nullptr};

  std::vector<ListedDevice> listed_;
  std::vector<SANE_Device> devices_;
  std::vector<const SANE_Device*> deviceList_{nullptr};
};

}  // namespace lumo::sane
