/*
 * Turns a video format, the exposure settings and a model's profile into a CaptureRequest, and
 * that request into the camera's command. MakeCaptureRequest fixes the registers and the window;
 * CaptureCommand applies the right margin last, so the request keeps the unreduced end column.
 * SameGeometry compares two requests by layout and window alone.
 */
#include "transport/capture_request.h"

namespace lumo::transport {
namespace {

uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
// Goes through unsigned, so a negative value keeps its low bits: -4 becomes 65532.
uint16_t Low16(int32_t value) { return Low16(static_cast<uint32_t>(value)); }

}  // namespace

// Shutter, gain, mode byte and status offset are left out, so a change of exposure alone keeps the
// geometry equal.
bool CaptureRequest::SameGeometry(const CaptureRequest& other) const {
  return startColumn == other.startColumn && startLine == other.startLine &&
         endColumnOrWidth == other.endColumnOrWidth && endLineOrHeight == other.endLineOrHeight &&
         frameWidth == other.frameWidth && frameHeight == other.frameHeight &&
         rightMargin == other.rightMargin && endAdjust == other.endAdjust;
}

CaptureRequest MakeCaptureRequest(const CSVideoFormat& format, uint16_t shutter, uint16_t gain,
                                  const TransportProfile& profile, int profileIndex) {
  CaptureRequest request;
  request.shutterRegister = profile.shutter.ForSizeFlags(format.SizeFlags).Map(shutter);
  // The register is one byte, so a mapped value of 300 is sent as 44.
  request.gainRegister = static_cast<uint8_t>(profile.gain.Map(gain) & 0xFF);
  request.startColumn = Low16(format.SensorLeft);
  request.startLine = Low16(format.SensorTop);
  // With left 10 and width 640, the inclusive form gives 649 and the size form 640.
  if (UsesInclusiveEnd(profileIndex)) {
    // Unsigned, so a window from a bad format wraps instead of overflowing.
    request.endColumnOrWidth = Low16(static_cast<uint32_t>(format.SensorLeft) +
                                     static_cast<uint32_t>(format.FrameWidth) - 1u);
    request.endLineOrHeight = Low16(static_cast<uint32_t>(format.SensorTop) +
                                    static_cast<uint32_t>(format.FrameHeight) - 1u);
  } else {
    request.endColumnOrWidth = Low16(format.FrameWidth);
    request.endLineOrHeight = Low16(format.FrameHeight);
  }
  request.frameWidth = format.FrameWidth;
  request.frameHeight = format.FrameHeight;
  request.rightMargin = format.RightMargin;
  request.endAdjust = profile.endAdjust;
  request.statusOffset = profile.statusOffset;
  request.modeByte = profile.modeByte;
  return request;
}

TransportCommand CaptureCommand(const CaptureRequest& request) {
  TransportCommand command{};
  command.Shutter = request.shutterRegister;
  command.Gain = request.gainRegister;
  command.StartColumn = request.startColumn;
  command.StartLine = request.startLine;
  command.EndColumn = request.endColumnOrWidth;
  // endAdjust only switches the reduction on; the amount is the right margin, so 649 with a margin
  // of 8 becomes 641.
  if (request.endAdjust != 0) {
    command.EndColumn = Low16(static_cast<uint32_t>(request.endColumnOrWidth) -
                              static_cast<uint32_t>(request.rightMargin));
  }
  command.EndLine = request.endLineOrHeight;
  command.Opcode = kTransportOpcodeCapture;
  command.ModeByte = request.modeByte;
  return command;
}

}  // namespace lumo::transport
