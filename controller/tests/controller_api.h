// The controller's exports as a client binds them: by their given names, from a loaded
// LUMOPLUG.DLL.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/size_table_entry.h"
#include "platform/base/modules.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/ui_types.h"

namespace lumo::controller_test {

// The pointers hold only while the module they came from stays loaded. ControllerHarness starts
// with them all null, and the dialog fixtures take a null entry as the sign that Load has not run
// yet.
struct ControllerApi {
  int32_t (*OpenPlugIn)(RECT*, int32_t);
  // The caller provides the whole image buffer; DialogFixture sizes it from the biSizeImage that
  // InitDestBIHeader reports.
  int32_t (*CaptureFromDevice)(uint8_t*);
  int32_t (*GetOneFrameFromDevice)(uint8_t*);
  int32_t (*ClosePlugIn)();
  int32_t (*GetHardwareInfo)(char*, uint32_t);
  int32_t (*TransDLLSystemInfo)(int32_t, void*);
  int32_t (*ConvertFrameToMovie)(uint8_t*, uint8_t*);
  int32_t (*CheckDestFormat)(BITMAPINFOHEADER*);
  int32_t (*InitDestBIHeader)(BITMAPINFOHEADER*);
  int32_t (*GetDestFormat)(BITMAPINFOHEADER*);
  int32_t (*GetNumberOfVideoSize)();
  int32_t (*GetCCDInformation)(int32_t, SizeTableEntry*);
  int32_t (*RegisterSaveVideoSource)(const CSVideoSource*);
  int32_t (*RegisterSaveVideoFormat)(const CSVideoFormat*);
  int32_t (*ConfigInit)();
  int32_t (*ConfigRemove)();
  int32_t (*VideoSourceDialog)(HWND);
  int32_t (*VideoFormatDialog)(HWND);
  int32_t (*ConfigDialog)(HWND);
  // Points into the loaded DLL, so reading through it gives the current value, not the one at
  // binding time.
  int32_t* cfa;
  HWND* hwndSourceDialog;
};

// False when an export is missing.
bool BindControllerApi(HMODULE module, ControllerApi& api);

}  // namespace lumo::controller_test
