// Frame acquisition: in the caller's thread, or through the reader thread that keeps one frame
// ready ahead of the caller.
#include <cstring>
#include <limits>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "transport/transport.h"

namespace lumo::transport {
namespace {

constexpr uint32_t kMaxImageBytes = std::numeric_limits<int32_t>::max();
// Large frames of the L1 profiles take long on the bus; polling slower leaves the processor to
// the caller meanwhile.
constexpr uint32_t kLargeFrameBytes = 30000;
constexpr DWORD kLargeFramePollMs = 80;
constexpr DWORD kPollMs = 1;

bool PollsSlowly(int profileIndex, uint32_t imageBytes) {
  return imageBytes > kLargeFrameBytes && (profileIndex == 3 || profileIndex == 5);
}

uint8_t KeyByte(const uint8_t* frame, uint32_t imageBytes, int32_t statusOffset) {
  return statusOffset == kNoStatusByte ? 0
                                       : frame[imageBytes + static_cast<uint32_t>(statusOffset)];
}

}  // namespace

int32_t Transport::GetFrame(uint8_t* frame, const CSVideoFormat* format, int32_t shutter,
                            int32_t gain) {
  if (frame == nullptr || format == nullptr) return 0;
  if (format->FrameWidth <= 0 || format->FrameHeight <= 0) return 0;
  const int64_t image = int64_t{format->FrameWidth} * format->FrameHeight;
  if (image > kMaxImageBytes) return 0;
  const auto imageBytes = static_cast<uint32_t>(image);

  if (channel_ == INVALID_HANDLE_VALUE) {
    std::memset(frame, 0, imageBytes);
    return 0;
  }
  const CaptureRequest request =
      MakeCaptureRequest(*format, LOWORD(static_cast<uint32_t>(shutter)),
                         LOWORD(static_cast<uint32_t>(gain)), profile_, profileIndex_);
  if (multiThread_ && readerThread_ != nullptr && multiThreadPermission_ == 1 &&
      FitsFrameBuffer(imageBytes)) {
    return CaptureWithReader(frame, imageBytes, request);
  }
  // A window too large to be read ahead is read here, between the reader's frames.
  SectionLock lock(section_);
  if (!CaptureInto(frame, imageBytes, request)) return 0;
  if (showKeyState_ != 0) statusWindow_.Show(statusText_);
  return 1;
}

uint32_t Transport::CopiedTrailer() const {
  return UsesInclusiveEnd(profileIndex_) ? 1 : kStatusAreaSize;
}

bool Transport::FitsFrameBuffer(uint32_t imageBytes) const {
  // The key byte may sit anywhere in the status area, past what a ready frame brings along.
  return packets_.ReadLength(imageBytes) <= kFrameBufferSize &&
         imageBytes + uint32_t{kStatusAreaSize} <= kFrameBufferSize;
}

int32_t Transport::CaptureWithReader(uint8_t* frame, uint32_t imageBytes,
                                     const CaptureRequest& request) {
  const uint32_t copySize = imageBytes + CopiedTrailer();
  section_.Enter();
  if (!request.SameGeometry(request_)) readyCount_ = 0;
  request_ = request;
  readerState_ = kCapturing;
  if (readyCount_ != 0) {
    std::memcpy(frame, frameBuffer_.get(), copySize);
    readyCount_ = 0;
    section_.Leave();
    return 0;
  }
  // Lend the caller's buffer: a capture the reader begins meanwhile lands in it directly, and
  // entering again waits for that capture to end.
  destination_ = frame;
  section_.Leave();
  Sleep(kPollMs);
  section_.Enter();
  destination_ = frameBuffer_.get();
  readyCount_ = 0;
  section_.Leave();
  return 0;
}

bool Transport::CaptureInto(uint8_t* destination, uint32_t imageBytes,
                            const CaptureRequest& request) {
  TransportCommand command = CaptureCommand(request);
  DWORD written = 0;
  // A failed write goes unnoticed here; the reads that follow decide.
  WriteFile(channel_, &command, sizeof command, &written, nullptr);
  if (!ReadFrame(channel_, destination, imageBytes, packets_)) return false;

  const uint8_t key = KeyByte(destination, imageBytes, request.statusOffset);
  if (showKeyState_ != 0) timing_.Frame(timeGetTime(), key, statusText_, sizeof statusText_);
  lastKey_ = key;
  if (key != 0 && keyDisable_ == 0) {
    command.Opcode = kTransportOpcodeKeyReset;
    WriteFile(channel_, &command, sizeof command, &written, nullptr);
  }
  return true;
}

DWORD Transport::ReaderMain(LPVOID self) {
  static_cast<Transport*>(self)->ReaderLoop();
  return 0;
}

void Transport::ReaderLoop() {
  DWORD pause = kPollMs;
  while (readerState_ != kStopRequested) {
    if (readerState_ == kCapturing && multiThread_ && readyCount_ < 1) {
      SectionLock lock(section_);
      // Close, a new request or an open without the mode may have come while this thread waited
      // for the section.
      if (readerState_ == kCapturing && multiThread_ && readyCount_ < 1) {
        const auto imageBytes = static_cast<uint32_t>(request_.frameWidth * request_.frameHeight);
        // A failed read ends this frame only; it still counts as ready.
        CaptureInto(destination_, imageBytes, request_);
        ++readyCount_;
        pause = PollsSlowly(profileIndex_, imageBytes) ? kLargeFramePollMs : kPollMs;
      }
    }
    Sleep(pause);
  }
  SectionLock lock(section_);
  readerState_ = kNoReader;
}

}  // namespace lumo::transport
