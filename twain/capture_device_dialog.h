// The Device button's dialog (template 117): picks another accepted capture driver and connects
// the main window's capture window to it.
#pragma once

#include "platform/ui/ui_types.h"
#include "twain/capture_device_choice.h"

namespace lumo::twain {

constexpr WORD kCaptureDeviceDialogTemplate = 117;
constexpr int kCaptureDeviceList = 1012;

// 0 once `capture` is connected to the driver picked, `choice` then names it and `driverText`
// shows its description; -1 when cancelled, with nothing changed.
int RunCaptureDeviceDialog(HWND owner, HWND capture, HWND driverText, CaptureDriverChoice& choice);

}  // namespace lumo::twain
