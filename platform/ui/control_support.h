// What the built-in controls share: their state record, notifications and painting.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/gdi_objects.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {

template <typename T>
std::shared_ptr<T> ControlState(HWND control) {
  WindowPtr w = Find(control);
  if (!w) return nullptr;
  Lock lock(WindowLock());
  if (!w->control) w->control = std::make_shared<T>();
  return std::static_pointer_cast<T>(w->control);
}

// WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(HWND control, WORD code);
// Sends `message` with (code, position) and the control to its parent (WM_HSCROLL, WM_VSCROLL).
void NotifyScroll(HWND control, UINT message, WORD code, WORD position);

// What a control needs to draw itself, read before the GDI lock is taken. `text` is the
// control's own copy, taken on the control's thread into room that is kept, so a paint copies it
// without allocating; it holds until the next LookOf of the same control.
struct ControlLook {
  WindowPtr window;  // keeps `text` alive
  std::string_view text;
  DWORD style = 0;
  bool enabled = true;
  bool focused = false;
  RECT client{};
  LOGFONTA font{};
};
ControlLook LookOf(HWND control);

// BeginPaint and EndPaint around a control's drawing; `dc` is the context to draw on with the
// GDI lock held.
class ControlPaint {
 public:
  explicit ControlPaint(HWND control);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  DeviceContext* dc() const { return dc_.get(); }

 private:
  HWND control_;
  PAINTSTRUCT paint_{};
  std::shared_ptr<DeviceContext> dc_;
};

}  // namespace lumo::ui
