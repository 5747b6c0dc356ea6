// When the live video is ready for a still that no user waits for. The automatic exposure steps
// the camera's shutter and gain frame by frame from where it last stood towards its target, so
// the first frames after the camera opens can be far too dark or too bright. The source reaches
// the camera only through its capture window and cannot read the shutter and gain; it sees what
// they do to the frames, so it waits until the frames' mean level stops moving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/bitmap_info.h"

namespace lumo::twain {

// The mean level (0..255) of one uncompressed frame of 8-bit grey, 16-bit 5-5-5 or 24-bit pixels
// in rows padded to 4 bytes; nothing for another format or fewer than `bytes` of the frame.
std::optional<double> FrameLevel(const BITMAPINFOHEADER& format, const uint8_t* pixels,
                                 size_t bytes);

class ExposureSettling {
 public:
  // New frames whose levels all lie within kLevelSpread of each other: the exposure has stopped
  // stepping, and what still moves is the scene and the sensor's noise.
  static constexpr size_t kSettledFrames = 10;
  static constexpr double kLevelSpread = 2.0;
  // A camera that never settles (a flickering light) still gives its picture after these.
  static constexpr int kMaxFrames = 200;
  static constexpr DWORD kMaxMilliseconds = 10000;
  // No new frame for this long, several times the longest frame at the bus's real pace: the
  // camera is gone, though the driver may go on delivering its last frame.
  static constexpr DWORD kStallMilliseconds = 3000;

  // For frames of `format`; keeps room for one frame, so adding allocates nothing.
  explicit ExposureSettling(const BITMAPINFOHEADER& format);

  // One delivered frame. A frame equal to the one before is the same camera frame converted
  // again (the transport had no new one ready) and tells nothing new; a frame that cannot be
  // measured counts as level 0. True for a new frame.
  bool Add(const uint8_t* pixels, size_t bytes);
  bool Settled() const;
  // New frames so far.
  int frames() const { return frames_; }

 private:
  BITMAPINFOHEADER format_;
  std::vector<uint8_t> last_;
  std::deque<double> recent_;
  int frames_ = 0;
};

}  // namespace lumo::twain
