// The controller's one process-wide state: the bound transport, its camera profile, the work
// buffers, and the controller's copies of the format, source and destination header.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/device_profile.h"
#include "controller/loaded_library.h"
#include "controller/transport_entry_points.h"
#include "controller/work_buffer.h"
#include "platform/ui/bitmap_info.h"

namespace lumo::controller {

struct ControllerState {
  ControllerState() = default;
  ControllerState(const ControllerState&) = delete;
  ControllerState& operator=(const ControllerState&) = delete;
  // A library unloaded while open still closes the camera.
  ~ControllerState();

  bool IsOpen() const { return static_cast<bool>(transportModule); }
  // The colour separation holds the live format and source; these are the controller's copies.
  void RefreshFromColour();
  void PushToColour();
  // Gives back the transport and both buffers.
  void Unbind();

  int32_t languageFlag = 0;
  bool languageChosen = false;
  LoadedLibrary transportModule;
  TransportEntryPoints transport;
  DeviceProfile profile{};
  WorkBuffer rawBuffer;
  WorkBuffer renderBuffer;
  CSVideoFormat currentFormat{};
  CSVideoSource currentSource{};
  BITMAPINFOHEADER destHeader{};
  // The first capture after load and after each accepted format drops one frame.
  bool discardNextFrame = true;
  bool frameConverted = false;
};

ControllerState& State();

}  // namespace lumo::controller
