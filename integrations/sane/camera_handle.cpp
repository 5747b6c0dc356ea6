/*
 * Runs one open SANE device: its options, a scan in a StillJob and the delivery of the picture.
 * Open holds a controller session just long enough to read the camera's facts, Start creates the
 * job, and Read copies the pixels out once the job has finished. Cancel and the job share the
 * cancelled_ flag and the write end of a pipe, whose read end wakes AwaitJob and is handed out by
 * SelectFd. Read, SetIoMode and SelectFd need a job, so Start comes first.
 */
#include "integrations/sane/camera_handle.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "integrations/sane/controller_session.h"
#include "integrations/sane/debug_log.h"

namespace lumo::sane {

SANE_Status CameraHandle::Open(const capture::ControllerBinding& controller,
                               capture::ListedCamera camera, capture::WarmUpLimits limits,
                               std::unique_ptr<CameraHandle>* handle) {
  CameraFacts facts;
  {
    // The session ends with this block, before the handle is made; each scan's job is given the
    // controller anew.
    std::unique_ptr<ControllerSession> session;
    if (const SANE_Status status = ControllerSession::Open(controller, camera.number, &session);
        status != SANE_STATUS_GOOD) {
      return status;
    }
    facts = ReadCameraFacts(controller);
  }
  if (facts.sizes.empty()) {
    DebugLog(kDebugErrors, "camera %d offers no picture size", camera.number);
    return SANE_STATUS_IO_ERROR;
  }
  int wake[2];
  // Both ends are non-blocking: DrainWakes must stop at an empty pipe, and Cancel must not hang on
  // a full one.
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return SANE_STATUS_NO_MEM;
  handle->reset(new CameraHandle(controller, std::move(camera), limits, facts, wake[0], wake[1]));
  return SANE_STATUS_GOOD;
}

CameraHandle::CameraHandle(const capture::ControllerBinding& controller,
                           capture::ListedCamera camera, capture::WarmUpLimits limits,
                           const CameraFacts& facts, int wakeRead, int wakeWrite)
    : controller_(controller),
      camera_(std::move(camera)),
      limits_(limits),
      options_(facts),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite) {}

CameraHandle::~CameraHandle() {
  // The order matters: the job is told to stop, then destroyed, and only then are the descriptors
  // closed, since the job holds the write end.
  Cancel();
  job_.reset();
  close(wakeRead_);
  close(wakeWrite_);
}

const SANE_Option_Descriptor* CameraHandle::OptionDescriptor(SANE_Int option) const {
  return options_.Descriptor(option);
}

SANE_Status CameraHandle::ControlOption(SANE_Int option, SANE_Action action, void* value,
                                        SANE_Int* info) {
  // The scan in progress was set up with the options as they were.
  if (action != SANE_ACTION_GET_VALUE && Scanning()) {
    if (info != nullptr) *info = 0;
    return SANE_STATUS_DEVICE_BUSY;
  }
  return options_.Control(option, action, value, info);
}

SANE_Status CameraHandle::Parameters(SANE_Parameters* parameters) const {
  if (parameters == nullptr) return SANE_STATUS_INVAL;
  // While a scan runs its options cannot change, so they describe it.
  *parameters = options_.Settings().Parameters();
  return SANE_STATUS_GOOD;
}

SANE_Status CameraHandle::Start() {
  if (Scanning()) return SANE_STATUS_DEVICE_BUSY;
  const ScanSettings settings = options_.Settings();
  if (settings.area.width <= 0 || settings.area.height <= 0) {
    DebugLog(kDebugErrors, "the selected area is empty");
    return SANE_STATUS_INVAL;
  }
  // The old job goes first because it shares the flag and the pipe. Clearing them afterwards keeps
  // its cancel or its wakes from reaching the new scan.
  job_.reset();
  cancelled_.store(false);
  DrainWakes();
  delivered_ = 0;
  nonBlocking_ = false;
  job_ = std::make_unique<StillJob>(controller_, camera_.number, settings, limits_, cancelled_,
                                    wakeWrite_);
  const SANE_Status status = job_->WaitUntilStarted();
  if (status != SANE_STATUS_GOOD) job_.reset();
  return status;
}

SANE_Status CameraHandle::Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) {
  if (length != nullptr) *length = 0;
  if (data == nullptr || length == nullptr || maxLength < 0 || job_ == nullptr) {
    return SANE_STATUS_INVAL;
  }
  if (cancelled_.load()) return SANE_STATUS_CANCELLED;
  if (!job_->Finished()) {
    // GOOD with a length of 0 tells the program that there is no data yet.
    if (nonBlocking_) return SANE_STATUS_GOOD;
    if (!AwaitJob()) return SANE_STATUS_IO_ERROR;
    if (cancelled_.load()) return SANE_STATUS_CANCELLED;
  }
  if (job_->Status() != SANE_STATUS_GOOD) return job_->Status();
  const std::vector<uint8_t>& pixels = job_->Pixels();
  if (delivered_ == pixels.size()) return SANE_STATUS_EOF;
  // With 100000 bytes and a maxLength of 32768, three reads are full, the fourth gives 1696 and
  // the fifth answers EOF.
  const size_t count = std::min(pixels.size() - delivered_, static_cast<size_t>(maxLength));
  std::memcpy(data, pixels.data() + delivered_, count);
  delivered_ += count;
  *length = static_cast<SANE_Int>(count);
  return SANE_STATUS_GOOD;
}

void CameraHandle::Cancel() {
  // The flag is set before the wake is written, so a waiter that wakes up finds it set. An atomic
  // store and a write are all that is used here, because sane_cancel may run in a signal handler.
  cancelled_.store(true);
  const char wake = 1;
  // A full pipe is readable already.
  [[maybe_unused]] const ssize_t written = write(wakeWrite_, &wake, 1);
}

SANE_Status CameraHandle::SetIoMode(SANE_Bool nonBlocking) {
  if (job_ == nullptr || (nonBlocking != SANE_TRUE && nonBlocking != SANE_FALSE)) {
    return SANE_STATUS_INVAL;
  }
  nonBlocking_ = nonBlocking == SANE_TRUE;
  return SANE_STATUS_GOOD;
}

SANE_Status CameraHandle::SelectFd(SANE_Int* fd) const {
  if (fd == nullptr || job_ == nullptr) return SANE_STATUS_INVAL;
  *fd = wakeRead_;
  return SANE_STATUS_GOOD;
}

bool CameraHandle::Scanning() const {
  // A cancelled scan no longer counts, even if its job has not finished yet, so options can be
  // changed and Start called again straight away.
  return job_ != nullptr && !job_->Finished() && !cancelled_.load();
}

void CameraHandle::DrainWakes() const {
  char bytes[64];
  // Ends when the pipe is empty, as the non-blocking read then returns -1.
  while (read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

// Waits without a time limit until the job finishes or is cancelled; false only when poll itself
// fails. The last wake is left in the pipe, so the descriptor from SelectFd stays readable while
// the picture is fetched.
bool CameraHandle::AwaitJob() const {
  while (!job_->Finished() && !cancelled_.load()) {
    pollfd wake{wakeRead_, POLLIN, 0};
    if (poll(&wake, 1, -1) < 0 && errno != EINTR) return false;
    // A wake left from an earlier cancel would keep the descriptor readable.
    if (!job_->Finished() && !cancelled_.load()) DrainWakes();
  }
  return true;
}

}  // namespace lumo::sane
