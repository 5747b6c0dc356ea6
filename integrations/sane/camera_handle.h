// One opened device: its options, the scan in progress, and the wake descriptor that a program
// may select on. sane_cancel only raises a flag and writes to that descriptor, both safe from a
// signal handler; the scan's thread is waited for by the next start or by close.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <memory>
#include <string>

#include "integrations/client/camera_list.h"
#include "integrations/client/controller_binding.h"
#include "integrations/client/warm_up.h"
#include "integrations/sane/option_set.h"
#include "integrations/sane/still_job.h"

namespace lumo::sane {

class CameraHandle {
 public:
  // Reads what the camera offers through a short open of the controller.
  static SANE_Status Open(const capture::ControllerBinding& controller,
                          capture::ListedCamera camera, capture::WarmUpLimits limits,
                          std::unique_ptr<CameraHandle>* handle);
  ~CameraHandle();
  CameraHandle(const CameraHandle&) = delete;
  CameraHandle& operator=(const CameraHandle&) = delete;

  const capture::ListedCamera& Camera() const { return camera_; }

  const SANE_Option_Descriptor* OptionDescriptor(SANE_Int option) const;
  SANE_Status ControlOption(SANE_Int option, SANE_Action action, void* value, SANE_Int* info);
  SANE_Status Parameters(SANE_Parameters* parameters) const;
  SANE_Status Start();
  SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
  void Cancel();
  SANE_Status SetIoMode(SANE_Bool nonBlocking);
  SANE_Status SelectFd(SANE_Int* fd) const;

 private:
  CameraHandle(const capture::ControllerBinding& controller, capture::ListedCamera camera,
               capture::WarmUpLimits limits, const CameraFacts& facts, int wakeRead, int wakeWrite);
  bool Scanning() const;
  void DrainWakes() const;
  // Blocks until the job has finished or the scan is cancelled; false when waiting failed.
  bool AwaitJob() const;

  const capture::ControllerBinding& controller_;
  const capture::ListedCamera camera_;
  const capture::WarmUpLimits limits_;
  OptionSet options_;
  const int wakeRead_;
  const int wakeWrite_;

  std::atomic<bool> cancelled_{false};
  std::unique_ptr<StillJob> job_;
  size_t delivered_ = 0;
  bool nonBlocking_ = false;
};

}  // namespace lumo::sane
