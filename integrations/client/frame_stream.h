// Frames from the open controller, each a new camera frame. In the transport's Hi-Speed mode a
// request that finds no frame ready leaves the raw frame as it was; converting that again would
// deliver a repeat and run the automatic exposure twice on one frame. So the stream takes the raw
// frame itself, compares it with the last one, and converts only a new one.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/client/dib_picture.h"

namespace lumo::capture {

class FrameStream {
 public:
  enum class Result {
    kNew,
    kFailed,   // the controller is closed, or a read in the caller's thread failed
    kStalled,  // the camera sent no new frame for kStallLimit
  };

  // For the destination format the open controller has accepted; sizes every buffer once, so
  // capturing allocates nothing.
  FrameStream(const ControllerBinding& controller, const BITMAPINFOHEADER& accepted);

  Result Next();

  // The last new frame, converted.
  const DibPicture& Picture() const { return picture_; }
  DibPicture& Picture() { return picture_; }
  // Requests that found the frame before them, since construction.
  uint64_t Repeats() const { return repeats_; }

  // Several times the longest frame at the bus's real pace.
  static constexpr std::chrono::milliseconds kStallLimit{3000};

 private:
  const ControllerBinding& controller_;
  const bool readerThread_;
  DibPicture picture_;
  size_t imageBytes_ = 0;  // of a raw frame, without what trails it
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> lastRaw_;
  uint64_t repeats_ = 0;
};

}  // namespace lumo::capture
