// A preview box in a host window on the headless display, driven by simulated mouse input, with
// its picture read back from the saved window, and a recorder for the selection callback.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/window.h"
#include "previewbox/tests/frameview_library.h"

namespace lumo::previewbox::test {

struct Rect4 {
  int32_t left, top, right, bottom;
  bool operator==(const Rect4&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect4& r);

// Everything the selection callback was called with, in order.
std::vector<Rect4>& Notified();
void RecordSelection(int32_t* selection);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

class BoxHarness {
 public:
  // A box of a `width` x `height` picture area at (10, 10) of its host, painted once.
  BoxHarness(int32_t width, int32_t height);
  ~BoxHarness();
  BoxHarness(const BoxHarness&) = delete;
  BoxHarness& operator=(const BoxHarness&) = delete;

  HWND box() const { return box_; }
  HWND host() const { return host_; }
  Rect4 Selection() const;

  // Pointer moves and button presses at client points of the box, each handled before it
  // returns. Presses come a second apart, so two in a row are never a double click unless asked.
  void MoveTo(int x, int y);
  void Press(int x, int y);
  void Release(int x, int y);
  void RightClick(int x, int y);
  void DoubleClick(int x, int y);
  // Press at `from`, move in a few steps to `to`, release there.
  void Drag(int fromX, int fromY, int toX, int toY);

  Picture Saved() const;

 private:
  void ScreenPointer(int x, int y);

  std::unique_ptr<lumo::base::TestClock> clock_;
  HWND host_ = nullptr;
  HWND box_ = nullptr;
};

// Handles everything queued for this thread, paints included.
void PumpPending();

}  // namespace lumo::previewbox::test
