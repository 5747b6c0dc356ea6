// The controller opened on one chosen camera, closed again on every way out. The process has one
// controller.
#pragma once

#include <sane/sane.h>

#include <memory>

#include "integrations/client/controller_binding.h"

namespace lumo::sane {

class ControllerSession {
 public:
  // DEVICE_BUSY when the process's controller is open already, IO_ERROR when the camera is not
  // there or does not open.
  static SANE_Status Open(const capture::ControllerBinding& controller, int cameraNumber,
                          std::unique_ptr<ControllerSession>* session);
  ~ControllerSession();
  ControllerSession(const ControllerSession&) = delete;
  ControllerSession& operator=(const ControllerSession&) = delete;

 private:
  explicit ControllerSession(const capture::ControllerBinding& controller)
      : controller_(controller) {}

  const capture::ControllerBinding& controller_;
};

// True while the process's controller is open, by this backend or another of its users.
bool ControllerInUse(const capture::ControllerBinding& controller);

}  // namespace lumo::sane
