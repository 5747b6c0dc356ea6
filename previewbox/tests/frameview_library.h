// FRAMEVIEW.DLL loaded from the staged tree and bound by ordinal, as the data source binds it.
#pragma once

#include <cstdint>

#include "platform/base/modules.h"
#include "platform/ui/ui_types.h"

namespace lumo::previewbox::test {

using SelectionCallback = void (*)(int32_t* selection);

struct FrameViewLibrary {
  FrameViewLibrary();
  ~FrameViewLibrary();
  FrameViewLibrary(const FrameViewLibrary&) = delete;
  FrameViewLibrary& operator=(const FrameViewLibrary&) = delete;

  HMODULE module = nullptr;
  HWND (*CreatePreViewBox)(DWORD, HWND, int32_t, int32_t, int32_t, int32_t, DWORD) = nullptr;
  BOOL (*SetPreviewSize)(int32_t, int32_t) = nullptr;
  BOOL (*pvbGetSelectRect)(int32_t*) = nullptr;
  BOOL (*pvbSetSelectRect)(const int32_t*) = nullptr;
  BOOL (*pvbCalcWindowSize)(int32_t, int32_t, int32_t*, int32_t*) = nullptr;
  BOOL (*pvbSetNotifyCallBack)(SelectionCallback) = nullptr;
  BOOL (*pvbResetSelectRect)() = nullptr;
  BOOL (*GetPreviewSize)(int16_t*, int16_t*) = nullptr;
  BOOL (*pvbSetPreviewIdleMessage)(const char*) = nullptr;
};

// The one loaded library of the test program.
FrameViewLibrary& FrameView();

}  // namespace lumo::previewbox::test
