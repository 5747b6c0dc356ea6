// A host that unloads the capture-window layer and loads it again (a TWAIN source closed and
// opened again) still gets capture windows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/window.h"

namespace {

using CreateCaptureWindow = HWND (*)(LPCSTR, DWORD, int, int, int, int, HWND, int);

TEST(CaptureWindowLayer, GivesWindowsAfterBeingLoadedAgain) {
  const std::string path = std::string(std::getenv("LUMO_STAGE")) + "/lib/lumo/liblumo-vfw.so";
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    void* layer = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(layer, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateCaptureWindow>(dlsym(layer, "capCreateCaptureWindowA"));
    ASSERT_NE(create, nullptr);
    HWND window = create("capture", 0, 0, 0, 160, 120, nullptr, 0);
    EXPECT_NE(window, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(dlclose(layer), 0);
  }
}

}  // namespace
