// Helpers for the window layer's tests: a window that records what it is sent, a message pump,
// and pictures read back from PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"

namespace lumo::ui::test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window of a class whose procedure appends every message to `Log()` (of the
// thread that handles it) and leaves the rest to DefWindowProcA.
HWND CreateRecordingWindow(const char* title = "recorder", HWND parent = nullptr,
                           DWORD style = WS_OVERLAPPEDWINDOW);
std::vector<Received>& Log();
// The messages of one kind in the log.
std::vector<Received> LogOf(UINT message);

// Handles everything queued for this thread, paints included, then returns.
void PumpPending();

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // How many pixels of the rectangle differ from `background`.
  int CountNot(uint32_t background, int left, int top, int right, int bottom) const;
};
// Saves the window as PNG in a temporary file and reads it back.
Picture PictureOf(HWND window);

}  // namespace lumo::ui::test
