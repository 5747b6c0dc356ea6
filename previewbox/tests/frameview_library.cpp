/*
 * Loads the staged library once and binds its exports to typed function pointers, so that tests
 * call them like ordinary functions. A failed load or lookup is reported as a test failure and
 * leaves the pointers concerned null. The library is released when the program's static objects
 * are destroyed.
 */
#include "previewbox/tests/frameview_library.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace lumo::previewbox::test {
namespace {

template <typename Function>
void Bind(HMODULE module, WORD ordinal, Function& function) {
  // The cast takes its type from the member passed in, so nothing checks that ordinal and
  // signature belong together.
  function = reinterpret_cast<Function>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
  EXPECT_NE(function, nullptr) << "ordinal " << ordinal;
}

}  // namespace

FrameViewLibrary::FrameViewLibrary() {
  const auto path = lumo::test::StageDir() / "lib" / "lumo" / "twain_32" / "FRAMEVIEW.DLL";
  module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    ADD_FAILURE() << "cannot load " << path;
    return;
  }
  Bind(module, 1, CreatePreViewBox);
  Bind(module, 2, SetPreviewSize);
  Bind(module, 3, pvbGetSelectRect);
  Bind(module, 4, pvbSetSelectRect);
  Bind(module, 5, pvbCalcWindowSize);
  Bind(module, 6, pvbSetNotifyCallBack);
  Bind(module, 7, pvbResetSelectRect);
  Bind(module, 8, GetPreviewSize);
  Bind(module, 9, pvbSetPreviewIdleMessage);
}

FrameViewLibrary::~FrameViewLibrary() {
  if (module != nullptr) FreeLibrary(module);
}

FrameViewLibrary& FrameView() {
  // Built at the first call, so a load failure is reported in the test that made it.
  static FrameViewLibrary library;
  return library;
}

}  // namespace lumo::previewbox::test
