// LUMOTHNK: the 32-bit half of the thunk through which the 16-bit capture driver LUMO95 reaches
// the controller (LUMOPLUG) and the colour separation (LUMOCLR). The entries take the 16-bit
// argument forms: 16-bit integers and window handles, and the 16-bit records, which are
// translated field by field into the 32-bit records and back. Results are passed on unchanged,
// except that the four record calls into LUMOCLR always answer 1.
//
// LUMO95 connects with ThunkConnect16 (platform/base/thunks.h) under kThunkDataName and calls
// table->entries[index], cast to the entry's type, e.g.
//   reinterpret_cast<decltype(&LUMOPLUG_OpenPlugIn)>(table->entries[lumo::bridge::kOpenPlugIn])
#pragma once

#include <cstdint>

#include "common/cs_video_format16.h"
#include "common/cs_video_source16.h"
#include "common/rect16.h"
#include "platform/ui/bitmap_info.h"

namespace lumo::bridge {

inline constexpr const char kThunkDataName[] = "LUMOPLUG_ThunkData16";
inline constexpr const char kModule16[] = "LUMO95.DRV";
inline constexpr const char kModule32[] = "LUMOTHNK.DLL";

// Indexes into the thunk table; the export ordinal is the index plus 1.
enum ThunkIndex : uint32_t {
  kMultiThreadControl = 0,
  kGetHardwareInformation = 1,
  kGetCCDInformation = 2,
  kGetNumberOfVideoSize = 3,
  kRegisterSaveVideoFormat = 4,
  kRegisterSaveVideoSource = 5,
  kSetCSVideoSource = 6,
  kGetCSVideoSource = 7,
  kSetCSVideoFormat = 8,
  kGetCSVideoFormat = 9,
  kVideoFormatDialog = 10,
  kVideoSourceDialog = 11,
  kConfigDialog = 12,
  kConfigRemove = 13,
  kGetDestFormat = 14,
  kInitDestBIHeader = 15,
  kCheckDestFormat = 16,
  kConfigInit = 17,
  kClosePlugIn = 18,
  kOpenPlugIn = 19,
  kCaptureFromDevice = 20,
  kThunkEntryCount = 21,
};

}  // namespace lumo::bridge

// A window handle of the 16-bit side.
using HWND16 = uint16_t;

#define LUMOTHNK_API extern "C" __attribute__((visibility("default")))

// Exported names in the comments where the platform decorates them.

// _LUMOPLUG_MultiThreadControl@4: the transport's multi-thread permission for its next open,
// raised to 1 for luminance/colour-difference cameras on Windows 98 (4.10, build above 1690).
// 0 when no camera is open.
LUMOTHNK_API int32_t LUMOPLUG_MultiThreadControl(int16_t permission);
// _LUMOPLUG_GetHardwareInformation@8. `size` is a byte count; 0 for a size of 0 or less.
LUMOTHNK_API int32_t LUMOPLUG_GetHardwareInformation(char* text, int16_t size);
// _LUMOPLUG_GetCCDInformation@8: size-table row `index`, copied back into *entry.
LUMOTHNK_API int32_t LUMOPLUG_GetCCDInformation(int16_t index, SizeTableEntry16* entry);
// _LUMOPLUG_GetNumberOfVideoSize@0
LUMOTHNK_API int32_t LUMOPLUG_GetNumberOfVideoSize();
// _LUMOPLUG_RegisterSaveVideoFormat@4 and _LUMOPLUG_RegisterSaveVideoSource@4
LUMOTHNK_API int32_t LUMOPLUG_RegisterSaveVideoFormat(const CSVideoFormat16* format);
LUMOTHNK_API int32_t LUMOPLUG_RegisterSaveVideoSource(const CSVideoSource16* source);
// _LUMOPLUG_SetCSVideoSource@4 .. _LUMOPLUG_GetCSVideoFormat@4: 1 whatever LUMOCLR answers;
// the format comes back completed, the getters fill the record.
LUMOTHNK_API int32_t LUMOPLUG_SetCSVideoSource(const CSVideoSource16* source);
LUMOTHNK_API int32_t LUMOPLUG_GetCSVideoSource(CSVideoSource16* source);
LUMOTHNK_API int32_t LUMOPLUG_SetCSVideoFormat(CSVideoFormat16* format);
LUMOTHNK_API int32_t LUMOPLUG_GetCSVideoFormat(CSVideoFormat16* format);
// _LUMOPLUG_VideoFormatDialog@4; LUMOPLUG_VideoSourceDialog and LUMOPLUG_ConfigDialog are
// exported undecorated.
LUMOTHNK_API int32_t LUMOPLUG_VideoFormatDialog(HWND16 parent);
LUMOTHNK_API int32_t LUMOPLUG_VideoSourceDialog(HWND16 parent);
LUMOTHNK_API int32_t LUMOPLUG_ConfigDialog(HWND16 parent);
// _LUMOPLUG_ConfigRemove@0
LUMOTHNK_API int32_t LUMOPLUG_ConfigRemove();
// _LUMOPLUG_GetDestFormat@4, _LUMOPLUG_InitDestBIHeader@4, _LUMOPLUG_CheckDestFormat@4: the
// header has one layout on both sides and is passed as it is.
LUMOTHNK_API int32_t LUMOPLUG_GetDestFormat(BITMAPINFOHEADER* header);
LUMOTHNK_API int32_t LUMOPLUG_InitDestBIHeader(BITMAPINFOHEADER* header);
LUMOTHNK_API int32_t LUMOPLUG_CheckDestFormat(BITMAPINFOHEADER* header);
// _LUMOPLUG_ConfigInit@0 and _LUMOPLUG_ClosePlugIn@0
LUMOTHNK_API int32_t LUMOPLUG_ConfigInit();
LUMOTHNK_API int32_t LUMOPLUG_ClosePlugIn();
// _LUMOPLUG_OpenPlugIn@4: opens with multi-thread permission 1; *pictureRect receives the
// picture size of the largest capture window.
LUMOTHNK_API int32_t LUMOPLUG_OpenPlugIn(Rect16* pictureRect);
// _LUMOPLUG_CaptureFromDevice@4
LUMOTHNK_API int32_t LUMOPLUG_CaptureFromDevice(uint8_t* destination);
