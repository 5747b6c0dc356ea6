// Video for Windows as the system uses it: capture windows and the capture-driver list.
#pragma once

#include "platform/vfw/capture_messages.h"
#include "platform/vfw/capture_records.h"

#define LUMO_VFW_API extern "C" __attribute__((visibility("default")))

// A capture window (a child when `style` has WS_CHILD, with `id` as its id); null when it cannot
// be created. It is connected to no driver until WM_CAP_DRIVER_CONNECT.
LUMO_VFW_API HWND capCreateCaptureWindowA(LPCSTR windowName, DWORD style, int x, int y, int width,
                                          int height, HWND parent, int id);

// The description and version text of driver `index` (0..9), each cut to its buffer and
// terminated; FALSE when the index has no usable driver.
LUMO_VFW_API BOOL capGetDriverDescriptionA(WORD index, LPSTR name, int nameSize, LPSTR version,
                                           int versionSize);

namespace lumo::vfw {

// The driver's configuration dialog, as the control panel opens it (no capture window needed):
// the dialog's result, or -1 when the index has no usable driver.
__attribute__((visibility("default"))) int ConfigureCaptureDriver(unsigned index, HWND parent);

}  // namespace lumo::vfw
