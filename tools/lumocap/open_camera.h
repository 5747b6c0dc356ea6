// The controller opened on the camera the user asked for, as the bridge opens it (multi-thread
// permission 1), and closed again on every way out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "integrations/client/camera_identity.h"
#include "integrations/client/controller_binding.h"

namespace lumo::capture {

class OpenCamera {
 public:
  // Camera `number` among those plugged, or the one the transport takes by itself. Null, with
  // `*error` saying why, when that camera cannot be opened.
  static std::unique_ptr<OpenCamera> Open(const ControllerBinding& controller,
                                          std::optional<int> number, std::string* error);
  ~OpenCamera() { Close(); }
  OpenCamera(const OpenCamera&) = delete;
  OpenCamera& operator=(const OpenCamera&) = delete;

  const CameraIdentity& Identity() const { return identity_; }
  void Close();

 private:
  explicit OpenCamera(const ControllerBinding& controller) : controller_(controller) {}

  const ControllerBinding& controller_;
  bool open_ = false;
  CameraIdentity identity_;
};

// The bus as plugged for this process: LUMO_USB, or its default.
std::string PluggedBus();

}  // namespace lumo::capture
