#include "integrations/client/frame_stream.h"

#include <algorithm>
#include <cstring>

namespace lumo::capture {

namespace {

// What the transport may write behind a frame's image: the rest of its last packet.
constexpr size_t kTrailingReserve = 2048;
constexpr int32_t kReaderThreadInEffect = 2;

bool ReaderThreadRuns(const ControllerBinding& controller) {
  int32_t mode = 0;
  return controller.TransDLLSystemInfo(kReaderThreadInEffect, &mode) == 1 && mode == 1;
}

size_t RawImageBytes(const ControllerBinding& controller) {
  CSVideoFormat format{};
  controller.GetCSVideoFormat(&format);
  return static_cast<size_t>(std::max(format.FrameWidth, 0)) *
         static_cast<size_t>(std::max(format.FrameHeight, 0));
}

}  // namespace

FrameStream::FrameStream(const ControllerBinding& controller, const BITMAPINFOHEADER& accepted)
    : controller_(controller),
      readerThread_(ReaderThreadRuns(controller)),
      picture_(accepted),
      imageBytes_(RawImageBytes(controller)),
      raw_(imageBytes_ + kTrailingReserve),
      lastRaw_(imageBytes_) {}

FrameStream::Result FrameStream::Next() {
  const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
  for (;;) {
    // Only a read in the caller's thread reports its outcome; with the reader thread the result
    // is always 0.
    if (controller_.GetOneFrameFromDevice(raw_.data()) == 0 && !readerThread_) {
      return Result::kFailed;
    }
    // Sensor noise makes a new frame differ within its first bytes, so only a repeat is
    // compared whole. Both start zeroed: a first request that found nothing is a repeat too.
    if (std::memcmp(raw_.data(), lastRaw_.data(), imageBytes_) != 0) break;
    ++repeats_;
    if (std::chrono::steady_clock::now() > deadline) return Result::kStalled;
  }
  if (controller_.ConvertFrameToMovie(picture_.Pixels(), raw_.data()) == 0) {
    return Result::kFailed;
  }
  std::copy_n(raw_.data(), imageBytes_, lastRaw_.data());
  return Result::kNew;
}

}  // namespace lumo::capture
