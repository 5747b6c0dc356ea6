// Capture-window messages with the platform's published values. Results are TRUE for success and
// FALSE for failure unless noted.
#pragma once

#include "platform/ui/message.h"

constexpr UINT WM_CAP_START = WM_USER;
// lParam: a CAPVIDEOCALLBACK called for every frame delivered, or null.
constexpr UINT WM_CAP_SET_CALLBACK_FRAME = WM_CAP_START + 5;
// SET: lParam, a value kept with the window; GET returns it.
constexpr UINT WM_CAP_GET_USER_DATA = WM_CAP_START + 8;
constexpr UINT WM_CAP_SET_USER_DATA = WM_CAP_START + 9;
// wParam: driver index 0..9.
constexpr UINT WM_CAP_DRIVER_CONNECT = WM_CAP_START + 10;
constexpr UINT WM_CAP_DRIVER_DISCONNECT = WM_CAP_START + 11;
// wParam: buffer size, lParam: buffer for the connected driver's description / version text.
constexpr UINT WM_CAP_DRIVER_GET_NAMEA = WM_CAP_START + 12;
constexpr UINT WM_CAP_DRIVER_GET_VERSIONA = WM_CAP_START + 13;
// wParam: record size, lParam: CAPDRIVERCAPS; as much of the record as fits is written.
constexpr UINT WM_CAP_DRIVER_GET_CAPS = WM_CAP_START + 14;
// lParam: path of the BMP file to write from the last frame.
constexpr UINT WM_CAP_FILE_SAVEDIBA = WM_CAP_START + 25;
constexpr UINT WM_CAP_DLG_VIDEOFORMAT = WM_CAP_START + 41;
constexpr UINT WM_CAP_DLG_VIDEOSOURCE = WM_CAP_START + 42;
// wParam: buffer size, lParam: BITMAPINFO buffer or null. Result: the size of the format record
// (header and colour table), 0 without a driver.
constexpr UINT WM_CAP_GET_VIDEOFORMAT = WM_CAP_START + 44;
// wParam: record size, lParam: BITMAPINFO; the driver decides whether it accepts it.
constexpr UINT WM_CAP_SET_VIDEOFORMAT = WM_CAP_START + 45;
// wParam: TRUE / FALSE.
constexpr UINT WM_CAP_SET_PREVIEW = WM_CAP_START + 50;
// wParam: milliseconds between preview frames.
constexpr UINT WM_CAP_SET_PREVIEWRATE = WM_CAP_START + 52;
// wParam: TRUE stretches the frame to the window, FALSE shows it at its own size.
constexpr UINT WM_CAP_SET_SCALE = WM_CAP_START + 53;
// wParam: record size, lParam: CAPSTATUS; as much of the record as fits is written.
constexpr UINT WM_CAP_GET_STATUS = WM_CAP_START + 54;
// Takes one frame; the plain form ends the live preview, the NOSTOP form keeps it running.
constexpr UINT WM_CAP_GRAB_FRAME = WM_CAP_START + 60;
constexpr UINT WM_CAP_GRAB_FRAME_NOSTOP = WM_CAP_START + 61;

// The ANSI forms are the only ones here.
constexpr UINT WM_CAP_DRIVER_GET_NAME = WM_CAP_DRIVER_GET_NAMEA;
constexpr UINT WM_CAP_DRIVER_GET_VERSION = WM_CAP_DRIVER_GET_VERSIONA;
constexpr UINT WM_CAP_FILE_SAVEDIB = WM_CAP_FILE_SAVEDIBA;
