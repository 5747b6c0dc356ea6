// Opening and closing the camera and the two capture calls.
#include <algorithm>
#include <cstring>

#include "colour/lumoclr.h"
#include "controller/controller_state.h"
#include "controller/export_guard.h"
#include "controller/language_choice.h"
#include "controller/lumoplug.h"
#include "controller/settings_store.h"
#include "controller/size_classes.h"
#include "controller/transport_binding.h"

namespace lumo::controller {
namespace {

// Trailing area behind a raw frame: the transport delivers whole packets.
constexpr int64_t kPacketReserve = 2048;
// More than any sensor this system knows; a larger frame is a broken profile.
constexpr int64_t kMaxFrameSamples = 16 * 1024 * 1024;

// The raw buffer holds the largest frame of the table (row 0 on every camera we know), so no
// row the camera is later set to can overrun it. 0 for a table without a usable row 0.
int64_t RawBufferSize(const DeviceProfile& profile) {
  const SizeTableEntry& first = profile.Rows[0];
  if (first.FrameWidth <= 0 || first.FrameHeight <= 0) return 0;
  int64_t largest = 0;
  for (int i = 0; i < std::max(ValidRowCount(profile), 1); ++i) {
    const SizeTableEntry& row = profile.Rows[i];
    if (row.FrameWidth > 0 && row.FrameHeight > 0) {
      largest = std::max<int64_t>(largest, int64_t{row.FrameWidth} * row.FrameHeight);
    }
  }
  return largest <= kMaxFrameSamples ? largest + kPacketReserve : 0;
}

bool FrameFitsRawBuffer(const ControllerState& state) {
  const CSVideoFormat& format = state.currentFormat;
  if (format.FrameWidth <= 0 || format.FrameHeight <= 0) return false;
  return int64_t{format.FrameWidth} * format.FrameHeight + kPacketReserve <=
         static_cast<int64_t>(state.rawBuffer.size());
}

void StartSource(ControllerState& state) {
  const DeviceProfile& profile = state.profile;
  state.currentFormat = CSVideoFormat{};
  state.currentSource = CSVideoSource{};
  cfa = profile.CfaType;
  CSVideoSource& source = state.currentSource;
  source.ShutterMin = profile.ShutterMin;
  source.ShutterMax = profile.ShutterMax;
  source.Shutter = profile.ShutterDefault;
  source.GainMin = profile.GainMin;
  source.GainMax = profile.GainMax;
  source.Gain = profile.GainDefault;
  source.SourceFilled = 1;
}

int32_t ReadFrame(ControllerState& state, uint8_t* frame) {
  return state.transport.GetFrameTransDLL(frame, &state.currentFormat, state.currentSource.Shutter,
                                          state.currentSource.Gain);
}

// The first frame after a format change was taken with the old geometry.
void DiscardFrameIfDue(ControllerState& state, uint8_t* frame) {
  if (!state.discardNextFrame) return;
  ReadFrame(state, frame);
  state.discardNextFrame = false;
}

// Gives back what an open obtained unless the open completes.
class OpenRollback {
 public:
  explicit OpenRollback(ControllerState& state) : state_(state) {}
  OpenRollback(const OpenRollback&) = delete;
  OpenRollback& operator=(const OpenRollback&) = delete;
  ~OpenRollback() {
    if (committed_) return;
    if (colourStarted_) ReleaseCS();
    state_.transport.CloseTransDLL();
    state_.Unbind();
  }
  void ColourStarted() { colourStarted_ = true; }
  void Commit() { committed_ = true; }

 private:
  ControllerState& state_;
  bool colourStarted_ = false;
  bool committed_ = false;
};

int32_t Open(RECT* pictureRect, int32_t threadPermission) {
  ControllerState& state = State();
  if (pictureRect == nullptr || state.IsOpen()) return 0;
  ChosenLanguage(state);
  if (!BindTransport(state, std::min(threadPermission, 1))) return 0;
  OpenRollback rollback(state);

  const int64_t rawSize = RawBufferSize(state.profile);
  if (rawSize == 0) return 0;
  state.rawBuffer = WorkBuffer(static_cast<size_t>(rawSize));
  if (!state.rawBuffer) return 0;
  state.renderBuffer = WorkBuffer(static_cast<size_t>(rawSize) * 4);
  if (!state.renderBuffer) return 0;
  if (InitCS(state.profile.CfaType) == 0) return 0;
  rollback.ColourStarted();

  StartSource(state);
  ReadSettings(state.profile, state.currentFormat, state.currentSource);
  // Stored settings never move the bounds.
  state.currentSource.ShutterMin = state.profile.ShutterMin;
  state.currentSource.ShutterMax = state.profile.ShutterMax;
  CopyRowIntoFormat(state.profile, state.currentFormat.SizeIndex, state.currentFormat);
  SelectCaptureRow(state.profile, state.currentFormat, state.currentSource);
  state.PushToColour();

  const PictureSize largest = PictureSizeOf(state.profile.Rows[0]);
  const RECT rect{0, 0, largest.width, largest.height};
  std::memcpy(pictureRect, &rect, sizeof(rect));
  rollback.Commit();
  return 1;
}

int32_t Capture(uint8_t* destination) {
  ControllerState& state = State();
  if (destination == nullptr || !state.IsOpen()) return 0;
  state.RefreshFromColour();
  // A format set through LUMOCLR with a larger frame than the camera's table would overrun the
  // buffer, the dropped frame's read included.
  if (!FrameFitsRawBuffer(state)) return 0;
  DiscardFrameIfDue(state, state.rawBuffer.data());
  // A failed read converts whatever the buffer holds.
  ReadFrame(state, state.rawBuffer.data());
  return ConvertFrameToMovie(destination, state.rawBuffer.data());
}

int32_t GetOneFrame(uint8_t* frame) {
  ControllerState& state = State();
  if (frame == nullptr || !state.IsOpen()) return 0;
  state.RefreshFromColour();
  DiscardFrameIfDue(state, frame);
  return ReadFrame(state, frame);
}

int32_t Close() {
  ControllerState& state = State();
  if (!state.IsOpen()) return 0;
  GetCSVideoSource(&state.currentSource);
  if (state.frameConverted) SaveExposure(state.currentSource);
  ReleaseCS();
  state.transport.CloseTransDLL();
  state.Unbind();
  return 1;
}

int32_t HardwareInfo(char* text, uint32_t size) {
  if (text == nullptr || size == 0) return 0;
  std::memset(text, 0, size);
  const auto query = State().transport.GetHardwareInformation;
  if (query == nullptr) return 0;
  return query(text, static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)));
}

int32_t SystemInfo(int32_t request, void* data) {
  const auto inform = State().transport.TransDLLSystemInformation;
  return inform != nullptr && data != nullptr ? inform(request, data) : 0;
}

}  // namespace
}  // namespace lumo::controller

using lumo::controller::Guarded;

int32_t OpenPlugIn(RECT* pictureRect, int32_t threadPermission) {
  return Guarded(0, [&] { return lumo::controller::Open(pictureRect, threadPermission); });
}

int32_t CaptureFromDevice(uint8_t* destination) {
  return Guarded(0, [&] { return lumo::controller::Capture(destination); });
}

int32_t GetOneFrameFromDevice(uint8_t* frame) {
  return Guarded(0, [&] { return lumo::controller::GetOneFrame(frame); });
}

int32_t ClosePlugIn() {
  return Guarded(0, [] { return lumo::controller::Close(); });
}

int32_t GetHardwareInfo(char* text, uint32_t size) {
  return Guarded(0, [&] { return lumo::controller::HardwareInfo(text, size); });
}

int32_t TransDLLSystemInfo(int32_t request, void* data) {
  return Guarded(0, [&] { return lumo::controller::SystemInfo(request, data); });
}
