// The preview box FRAMEVIEW.DLL as the main window calls it: the C names of the exports it uses
// (the data source's import binds them by ordinal 1, 2, 3, 5, 6, 7, 8 and 9) and its picture
// message.
#pragma once

#include <cstdint>

#include "platform/ui/message.h"

// lParam: a movable block holding a packed DIB, which the box copies.
constexpr UINT kPreviewShowPicture = WM_USER + 105;

using PreviewSelectionCallback = void (*)(int32_t* selection);

extern "C" {
HWND CreatePreViewBox(DWORD unused, HWND parent, int32_t x, int32_t y, int32_t width,
                      int32_t height, DWORD unused2);
BOOL SetPreviewSize(int32_t width, int32_t height);
BOOL pvbGetSelectRect(int32_t* selection);
BOOL pvbCalcWindowSize(int32_t width, int32_t height, int32_t* cx, int32_t* cy);
BOOL pvbSetNotifyCallBack(PreviewSelectionCallback callback);
BOOL pvbResetSelectRect();
BOOL GetPreviewSize(int16_t* width, int16_t* height);
BOOL pvbSetPreviewIdleMessage(const char* text);
}
