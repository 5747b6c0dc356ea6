/*
 * Runs a preview box from the loaded library under simulated input and reads back what it painted
 * and reported. Each mouse action places the pointer in screen coordinates, simulates the buttons
 * and pumps the thread's messages, so that they are handled before it returns. The test clock is
 * moved by hand, which decides whether two presses make a double click. The recorder is shared by
 * the whole process, so each constructor clears it.
 */
#include "previewbox/tests/box_harness.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ui/message.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/window_picture.h"

namespace lumo::previewbox::test {
namespace {

constexpr char kHostClass[] = "PreviewBoxTestHost";
constexpr int kBoxX = 10;
constexpr int kBoxY = 10;

LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterHost() {
  // The function-local static registers the class once per process; registering the same name
  // again would fail.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    // A window class takes a system colour as its index plus one, so that index 0 differs from no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

SYSTEMTIME SomeDay() { return SYSTEMTIME{2001, 6, 0, 15, 12, 0, 0, 0}; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect4& r) {
  return out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

std::vector<Rect4>& Notified() {
  static std::vector<Rect4> calls;
  return calls;
}

void RecordSelection(int32_t* s) { Notified().push_back(Rect4{s[0], s[1], s[2], s[3]}); }

void PumpPending() {
  MSG msg;
  // The null window takes messages for every window of the thread, including those posted while
  // earlier ones are handled.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

BoxHarness::BoxHarness(int32_t width, int32_t height)
    : clock_(std::make_unique<lumo::base::TestClock>(100000, SomeDay())) {
  if (!RegisterHost()) {
    ADD_FAILURE() << "cannot register the host class";
    return;
  }
  // Room for the box, 49 by 37 larger than the picture, with 10 pixels of host on each side.
  host_ =
      CreateWindowExA(0, kHostClass, "host", WS_POPUP | WS_VISIBLE, 0, 0, width + 49 + 2 * kBoxX,
                      height + 37 + 2 * kBoxY, nullptr, nullptr, nullptr, nullptr);
  box_ = FrameView().CreatePreViewBox(0, host_, kBoxX, kBoxY, width, height, 0);
  EXPECT_NE(box_, nullptr);
  // Cleared before the recorder is connected, so that calls from an earlier test do not count in
  // this one.
  Notified().clear();
  FrameView().pvbSetNotifyCallBack(RecordSelection);
  PumpPending();
}

BoxHarness::~BoxHarness() {
  // Disconnected first, so that the release below is not recorded if a test ended in mid-drag. The
  // box is destroyed with its parent, the host.
  FrameView().pvbSetNotifyCallBack(nullptr);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kLeft, false);
  if (host_ != nullptr) DestroyWindow(host_);
  PumpPending();
}

Rect4 BoxHarness::Selection() const {
  Rect4 r{};
  // The export fills four consecutive values, which Rect4 lays out in the same order.
  FrameView().pvbGetSelectRect(&r.left);
  return r;
}

void BoxHarness::ScreenPointer(int x, int y) {
  POINT p{x, y};
  ClientToScreen(box_, &p);
  lumo::ui::SimulateMouseMove(p.x, p.y);
}

void BoxHarness::MoveTo(int x, int y) {
  ScreenPointer(x, y);
  PumpPending();
}

void BoxHarness::Press(int x, int y) {
  clock_->Advance(1000);
  ScreenPointer(x, y);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kLeft, true);
  PumpPending();
}

void BoxHarness::Release(int x, int y) {
  ScreenPointer(x, y);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kLeft, false);
  PumpPending();
}

void BoxHarness::RightClick(int x, int y) {
  ScreenPointer(x, y);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kRight, true);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kRight, false);
  PumpPending();
}

void BoxHarness::DoubleClick(int x, int y) {
  Press(x, y);
  Release(x, y);
  // Release does not advance the clock, so the second press comes ten milliseconds after the
  // first.
  clock_->Advance(10);
  ScreenPointer(x, y);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kLeft, true);
  lumo::ui::SimulateMouseButton(lumo::ui::MouseButton::kLeft, false);
  PumpPending();
}

void BoxHarness::Drag(int fromX, int fromY, int toX, int toY) {
  Press(fromX, fromY);
  for (int step = 1; step <= 3; ++step) {
    // Multiplied before dividing, so the last step lands exactly on the target: 0 to 10 goes 3, 6,
    // 10.
    MoveTo(fromX + (toX - fromX) * step / 3, fromY + (toY - fromY) * step / 3);
  }
  Release(toX, toY);
}

Picture BoxHarness::Saved() const {
  Picture p;
  // The process id keeps test programs running side by side from overwriting each other's file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lumo-previewbox-" + std::to_string(getpid()) + ".png"))
                               .string();
  if (!lumo::ui::SaveWindowPng(box_, path)) return p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::remove(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
      // Rows are stride bytes apart, which may be more than width * 4; the mask drops the top
      // byte.
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(s);
  return p;
}

}  // namespace lumo::previewbox::test
