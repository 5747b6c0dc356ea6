// One frame request turned into what the camera is told: register values and the capture
// window, as the model's family expects it.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/transport_command.h"
#include "transport/profile_loader.h"

namespace lumo::transport {

struct CaptureRequest {
  uint16_t shutterRegister = 0;
  uint8_t gainRegister = 0;
  uint16_t startColumn = 0;
  uint16_t startLine = 0;
  uint16_t endColumnOrWidth = 0;  // before the right-margin reduction
  uint16_t endLineOrHeight = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t rightMargin = 0;
  int32_t endAdjust = 0;
  int32_t statusOffset = kNoStatusByte;
  uint8_t modeByte = 0;

  // True when a frame captured for `other` has this request's layout and window.
  bool SameGeometry(const CaptureRequest& other) const;
};

// The first three profiles address the sensor by inclusive end coordinates, the others by size.
constexpr bool UsesInclusiveEnd(int profileIndex) { return profileIndex <= 2; }

CaptureRequest MakeCaptureRequest(const CSVideoFormat& format, uint16_t shutter, uint16_t gain,
                                  const TransportProfile& profile, int profileIndex);

// The capture command, with the right-margin reduction where the profile asks for it.
TransportCommand CaptureCommand(const CaptureRequest& request);

}  // namespace lumo::transport
