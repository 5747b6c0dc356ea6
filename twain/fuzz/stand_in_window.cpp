/*
 * Puts up a real dialog with two buttons and an edit field, and aborts the process on a progress
 * report outside the range last set.
 */
#include "twain/fuzz/stand_in_window.h"

#include <cstdlib>

#include "platform/base/message_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace lumo::twain::fuzz {
namespace {

// The system's predefined dialog class, so the platform's own dialog handling runs without a class
// being registered here.
constexpr char kDialogClass[] = "#32770";

HMENU IdOf(int id) { return reinterpret_cast<HMENU>(static_cast<intptr_t>(id)); }

}  // namespace

HWND StandInWindow::Create(SourceWindowEvents&) {
  window_ = CreateWindowExA(0, kDialogClass, "Lumo", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                            nullptr, nullptr);
  if (window_ == nullptr) return nullptr;
  control_ = CreateWindowExA(0, "button", "&Transfer",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 80, 24,
                             window_, IdOf(IDOK), nullptr, nullptr);
  CreateWindowExA(0, "button", "&Quit", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 10, 80, 24,
                  window_, IdOf(IDCANCEL), nullptr, nullptr);
  CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 40, 170,
                  24, window_, IdOf(100), nullptr, nullptr);
  return window_;
}

void StandInWindow::Destroy() {
  // Destroying the parent takes its child controls with it, so control_ only has to be cleared.
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = control_ = nullptr;
}

void StandInWindow::SetProgressRange(int low, int high) {
  if (low > high) std::abort();
  low_ = low;
  high_ = high;
}

void StandInWindow::SetProgressPosition(int position) {
  // Both ends belong to the range: after SetProgressRange(0, 3), 0 and 3 pass and 4 aborts.
  if (position < low_ || position > high_) std::abort();
}

}  // namespace lumo::twain::fuzz
