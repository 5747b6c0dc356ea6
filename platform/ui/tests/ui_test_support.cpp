/*
 * Gives the UI tests a window that logs its messages and pixel snapshots to compare. A message is
 * logged when the window procedure runs, whether it was sent directly or dispatched by
 * PumpPending, and LogOf copies matching entries out. Snapshots go through a PNG file that cairo
 * decodes into plain 24-bit values.
 */
#include "platform/ui/tests/ui_test_support.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/ui/window_picture.h"

namespace lumo::ui::test {
namespace {

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Received{window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::vector<Received>& Log() {
  // One log per thread, kept between calls, so a test that counts messages has to clear it first.
  thread_local std::vector<Received> log;
  return log;
}

std::vector<Received> LogOf(UINT message) {
  std::vector<Received> out;
  for (const Received& r : Log()) {
    if (r.message == message) out.push_back(r);
  }
  return out;
}

HWND CreateRecordingWindow(const char* title, HWND parent, DWORD style) {
  // Registers the class on the first call and remembers the outcome, since registering the same
  // name twice fails.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "LumoTestRecorder";
    wc.style = CS_DBLCLKS;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    return RegisterClassA(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, "LumoTestRecorder", title, style, 10, 10, 300, 200, parent, nullptr,
                         nullptr, nullptr);
}

void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int Picture::CountNot(uint32_t background, int left, int top, int right, int bottom) const {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += At(x, y) != background;
  }
  return n;
}

Picture PictureOf(HWND window) {
  Picture p;
  // The process id keeps test programs running side by side from overwriting each other's file.
  std::string path =
      (std::filesystem::temp_directory_path() / ("lumo-ui-" + std::to_string(getpid()) + ".png"))
          .string();
  // Failure gives a 0 by 0 picture without pixels; check the width before using At.
  if (!SaveWindowPng(window, path)) return p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::remove(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return p;
  }
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    // The mask drops the top byte, so expected values are written as 0xRRGGBB.
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(row[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(s);
  return p;
}

}  // namespace lumo::ui::test
