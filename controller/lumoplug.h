// LUMOPLUG: the capture plug-in controller. Opens the camera through a transport plug-in, hands
// frames to the caller as bitmap pixel arrays and keeps the picture settings. One process-wide
// state; calls must not overlap. Results are 1 for success and 0 for failure unless noted.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/size_table_entry.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/ui_types.h"

#define LUMOPLUG_API extern "C" __attribute__((visibility("default")))

// Opens the camera; sets *pictureRect to the picture size of the largest capture window.
LUMOPLUG_API int32_t OpenPlugIn(RECT* pictureRect, int32_t threadPermission);
// Captures one frame into the caller's pixel array, laid out as the accepted format describes.
LUMOPLUG_API int32_t CaptureFromDevice(uint8_t* destination);
// One raw frame, unconverted: the current frame size plus one packet.
LUMOPLUG_API int32_t GetOneFrameFromDevice(uint8_t* frame);
// 1 when an open camera was closed, 0 when none was open.
LUMOPLUG_API int32_t ClosePlugIn();
LUMOPLUG_API int32_t GetHardwareInfo(char* text, uint32_t size);
LUMOPLUG_API int32_t TransDLLSystemInfo(int32_t request, void* data);

// Converts a raw frame of the current format into the destination.
LUMOPLUG_API int32_t ConvertFrameToMovie(uint8_t* destination, uint8_t* rawFrame);

// Accepts (1) or rejects (0) a destination format; consumes the control word in biClrImportant.
LUMOPLUG_API int32_t CheckDestFormat(BITMAPINFOHEADER* header);
// Describes the destination of the current settings.
LUMOPLUG_API int32_t InitDestBIHeader(BITMAPINFOHEADER* header);
LUMOPLUG_API int32_t GetDestFormat(BITMAPINFOHEADER* header);
// Exported as _GetNumberOfVideoSize@0.
LUMOPLUG_API int32_t GetNumberOfVideoSize();
// Exported as _GetCCDInformation@8. Index with bit 7 set: the row as stored.
LUMOPLUG_API int32_t GetCCDInformation(int32_t index, SizeTableEntry* entry);

// Exported as _RegisterSaveVideoSource@4 and _RegisterSaveVideoFormat@4.
LUMOPLUG_API int32_t RegisterSaveVideoSource(const CSVideoSource* source);
LUMOPLUG_API int32_t RegisterSaveVideoFormat(const CSVideoFormat* format);

// Modal dialogs on the running picture: 1 after OK, 0 after Cancel, -1 when they cannot be shown
// (no camera open, or a bad parent).
LUMOPLUG_API int32_t VideoSourceDialog(HWND parent);
LUMOPLUG_API int32_t VideoFormatDialog(HWND parent);
// Exported as _ConfigDialog@4: the property sheet's result, positive when changes were applied.
LUMOPLUG_API int32_t ConfigDialog(HWND parent);
// Exported as _ConfigInit@0 and _ConfigRemove@0; ConfigRemove gives the registry's result.
LUMOPLUG_API int32_t ConfigInit();
LUMOPLUG_API int32_t ConfigRemove();

// The colour-filter type of the open camera.
LUMOPLUG_API int32_t cfa;
// The open Video Source dialog, or null.
LUMOPLUG_API HWND hwndSourceDialog;
