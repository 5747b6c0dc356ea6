// One scan: the still taken on a thread of the backend. The thread opens the controller (the
// start waits for that, so a busy or missing camera is the start's answer), agrees the format,
// sets the source, captures until the automatic exposure has settled, takes the still and closes
// the controller; then it marks the job finished and makes the wake descriptor readable. So a
// program can wait in sane_read, poll, or select, and a cancel from any thread stops the warm-up
// between two frames. Every call of the controller is made on this one thread.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/client/warm_up.h"
#include "integrations/sane/scan_settings.h"

namespace lumo::sane {

class StillJob {
 public:
  // `cancel` and `wakeFd` outlive the job.
  StillJob(const capture::ControllerBinding& controller, int cameraNumber, ScanSettings settings,
           capture::WarmUpLimits limits, const std::atomic<bool>& cancel, int wakeFd);
  // Waits for the thread: at most until the frame in progress is done once cancelled.
  ~StillJob();
  StillJob(const StillJob&) = delete;
  StillJob& operator=(const StillJob&) = delete;

  // The outcome of opening the camera and agreeing the format.
  SANE_Status WaitUntilStarted();

  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Once finished: GOOD with the picture in Pixels(), or why there is none.
  SANE_Status Status() const { return status_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

 private:
  void Run();
  SANE_Status Capture();
  void ReportStarted(SANE_Status status);
  void Finish(SANE_Status status);

  const capture::ControllerBinding& controller_;
  const int cameraNumber_;
  const ScanSettings settings_;
  const capture::WarmUpLimits limits_;
  const std::atomic<bool>& cancel_;
  const int wakeFd_;

  std::promise<SANE_Status> started_;
  std::future<SANE_Status> startedResult_ = started_.get_future();
  bool startReported_ = false;
  std::atomic<bool> finished_{false};
  SANE_Status status_ = SANE_STATUS_GOOD;
  std::vector<uint8_t> pixels_;
  std::thread thread_;
};

}  // namespace lumo::sane
