// What the fake capture driver FAKECAP.DRV does and has seen, shared with the tests through its
// export FakeCaptureState.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/bitmap_info.h"
#include "platform/ui/ui_types.h"

namespace lumo::vfw_test {

struct FakeDriverState {
  // What it answers.
  int32_t openResult = 1;
  int32_t grabResult = 1;
  int32_t dialogResult = 1;
  BITMAPINFOHEADER format{};
  // Run inside the source and format dialogs.
  std::function<void(HWND parent)> inDialog;
  // Run inside each grab, after the frame is written.
  std::function<void()> inGrab;

  // What it has seen.
  int opens = 0;
  int closes = 0;
  int grabs = 0;
  int sourceDialogs = 0;
  int formatDialogs = 0;
  int configDialogs = 0;
  HWND lastDialogParent = nullptr;
  uint32_t lastGrabSize = 0;
};

// Byte `offset` of the rows of frame `frame` (counted from 1): a pattern that differs between
// neighbouring bytes and between frames.
inline uint8_t FakeFrameByte(int frame, uint32_t offset) {
  return static_cast<uint8_t>(offset * 37 + static_cast<uint32_t>(frame) * 11 + 5);
}

constexpr const char* kFakeDriverDescription = "Fake Capture Device";
constexpr const char* kFakeDriverVersion = "Fake 2.5";

using FakeCaptureStateProc = FakeDriverState* (*)();

}  // namespace lumo::vfw_test
