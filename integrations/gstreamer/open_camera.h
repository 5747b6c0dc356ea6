// The camera open through the capture controller. The controller keeps one camera state for the
// whole process, so the element and the device provider take turns: whoever holds an
// OpenCamera has the controller to itself until it is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "integrations/client/controller_binding.h"

namespace lumo::gst {

class OpenCamera {
 public:
  enum class Failure {
    kNone,
    kLibraries,  // LUMOPLUG.DLL or LUMOCLR.DLL did not load or bind
    kBusy,       // another holder in this process has the controller open
    kNoCamera,   // the camera asked for, or without one any camera, does not open
  };

  // Camera `number`, the driver's device number, or without one the camera the transport finds
  // by itself. Null with `*failure` and `*error` set when the camera cannot be had.
  static std::unique_ptr<OpenCamera> Open(std::optional<int> number, Failure* failure,
                                          std::string* error);
  ~OpenCamera();
  OpenCamera(const OpenCamera&) = delete;
  OpenCamera& operator=(const OpenCamera&) = delete;

  const capture::ControllerBinding& Controller() const { return controller_; }

 private:
  explicit OpenCamera(const capture::ControllerBinding& controller) : controller_(controller) {}

  const capture::ControllerBinding& controller_;
};

}  // namespace lumo::gst
