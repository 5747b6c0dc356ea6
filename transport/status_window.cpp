#include "transport/status_window.h"

#include "platform/base/threads.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::transport {
namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 20;

}  // namespace

void StatusWindow::Create() {
  if (Exists()) return;
  window_ = CreateWindowExA(0, "static", "", WS_POPUPWINDOW, 0, 0, kWidth, kHeight, nullptr,
                            nullptr, nullptr, nullptr);
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_RESTORE);
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               MAKELPARAM(TRUE, 0));
}

void StatusWindow::Show(const char* text) {
  // From another thread the text would wait for the owner to handle it, and the owner may be
  // the one waiting for this frame; the line is still there for the timing request.
  if (OnOwnThread()) SetWindowTextA(window_, text);
}

void StatusWindow::Destroy() {
  if (window_ == nullptr) return;
  if (OnOwnThread()) {
    DestroyWindow(window_);
  } else if (IsWindow(window_)) {
    // Its own thread closes it when it next handles messages, or when that thread ends.
    PostMessageA(window_, WM_CLOSE, 0, 0);
  }
  window_ = nullptr;
}

bool StatusWindow::Exists() const { return window_ != nullptr && IsWindow(window_); }

bool StatusWindow::OnOwnThread() const {
  return Exists() && GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId();
}

}  // namespace lumo::transport
