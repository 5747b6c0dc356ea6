/*
 * Takes one still on a thread that the constructor starts. Run calls Capture, which sets up the
 * camera, warms up and fills pixels_. ReportStarted releases the caller in WaitUntilStarted once
 * the setup has an outcome, and Finish later publishes the final status. Another thread may read
 * the status and pixels only after Finished() returns true.
 */
#include "integrations/sane/still_job.h"

#include <unistd.h>

#include <memory>
#include <new>

#include "integrations/client/exposure_history.h"
#include "integrations/client/format_negotiation.h"
#include "integrations/client/frame_stream.h"
#include "integrations/client/rgb_area_copy.h"
#include "integrations/sane/controller_session.h"
#include "integrations/sane/debug_log.h"

namespace lumo::sane {

// thread_ is the last member declared, so all that Run uses is built before the thread begins.
StillJob::StillJob(const capture::ControllerBinding& controller, int cameraNumber,
                   ScanSettings settings, capture::WarmUpLimits limits,
                   const std::atomic<bool>& cancel, int wakeFd)
    : controller_(controller),
      cameraNumber_(cameraNumber),
      settings_(std::move(settings)),
      limits_(limits),
      cancel_(cancel),
      wakeFd_(wakeFd),
      thread_([this] { Run(); }) {}

StillJob::~StillJob() { thread_.join(); }

// The future gives up its value here, so this may be called only once per job.
SANE_Status StillJob::WaitUntilStarted() { return startedResult_.get(); }

void StillJob::Run() {
  SANE_Status status = SANE_STATUS_IO_ERROR;
  try {
    status = Capture();
  } catch (const std::bad_alloc&) {
    status = SANE_STATUS_NO_MEM;
  }
  // Does nothing if Capture has reported already; after an exception during the setup it keeps
  // WaitUntilStarted from blocking for ever.
  ReportStarted(status);
  Finish(status);
}

// The controller is closed when this returns, before the job counts as finished: a program that
// starts the next scan at once finds it free.
SANE_Status StillJob::Capture() {
  std::unique_ptr<ControllerSession> session;
  SANE_Status status = ControllerSession::Open(controller_, cameraNumber_, &session);
  BITMAPINFOHEADER accepted{};
  if (status == SANE_STATUS_GOOD) {
    if (const std::string error =
            capture::NegotiateFormat(controller_, settings_.format, &accepted);
        !error.empty()) {
      DebugLog(kDebugErrors, "%s", error.c_str());
      status = SANE_STATUS_INVAL;
    }
  }
  if (status == SANE_STATUS_GOOD) {
    CSVideoSource source{};
    controller_.GetCSVideoSource(&source);
    settings_.source.ApplyTo(&source);
    controller_.SetCSVideoSource(&source);
  }
  ReportStarted(status);
  if (status != SANE_STATUS_GOOD) return status;

  capture::FrameStream stream(controller_, accepted);
  capture::ExposureHistory exposure(capture::CurrentExposure(controller_));
  const capture::WarmUpResult warmUp =
      capture::WarmUp(controller_, stream, exposure, limits_, cancel_);
  // Checked before the warm-up result, so that a cancelled warm-up is not taken for a camera
  // without frames.
  if (cancel_.load()) return SANE_STATUS_CANCELLED;
  // The still is the first frame after the exposure has settled.
  if (warmUp.result != capture::FrameStream::Result::kNew ||
      stream.Next() != capture::FrameStream::Result::kNew) {
    DebugLog(kDebugErrors, "camera %d sends no frames", cameraNumber_);
    return SANE_STATUS_IO_ERROR;
  }
  DebugLog(kDebugScans, "still after %d frames, exposure %s (shutter %u, gain %u)",
           warmUp.skipped + 1, warmUp.settled ? "settled" : "not settled",
           unsigned{exposure.Current().shutter}, unsigned{exposure.Current().gain});
  const capture::PictureArea& area = settings_.area;
  // An area of 200 by 30 with three samples per pixel needs 18000 bytes.
  pixels_.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height) *
                 static_cast<size_t>(capture::SamplesPerPixel(stream.Picture())));
  capture::CopyAreaAsRgb(stream.Picture(), area, pixels_.data());
  return SANE_STATUS_GOOD;
}

void StillJob::ReportStarted(SANE_Status status) {
  // A promise takes one value and throws on a second. Only the job's thread uses this flag, so it
  // needs no lock.
  if (startReported_) return;
  startReported_ = true;
  started_.set_value(status);
}

// The order matters: the release store makes status_ and pixels_ visible to a thread that sees
// finished_ set, and the wake byte comes last so that a woken reader finds the job finished.
void StillJob::Finish(SANE_Status status) {
  status_ = status;
  finished_.store(true, std::memory_order_release);
  const char wake = 1;
  // A full pipe is readable already.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &wake, 1);
}

}  // namespace lumo::sane
