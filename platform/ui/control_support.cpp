/*
 * Gives the controls their link to the parent window and to painting. LookOf gathers what a
 * control needs to draw itself under the window lock, and ControlPaint then brackets the drawing.
 * Notifications are sent, not posted, so the parent has handled them before the control goes on.
 */
#include "platform/ui/control_support.h"

#include "platform/ui/message.h"

namespace lumo::ui {

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrA(control, GWLP_ID)), code),
               reinterpret_cast<LPARAM>(control));
}

void NotifyScroll(HWND control, UINT message, WORD code, WORD position) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(control));
}

ControlLook LookOf(HWND control) {
  ControlLook look;
  WindowPtr w = Find(control);
  if (!w) return look;
  HWND focus = GetFocus();
  Lock lock(WindowLock());
  w->painted_text.assign(w->text);
  look.text = w->painted_text;
  look.window = w;
  look.style = w->style;
  look.enabled = !(w->style & WS_DISABLED);
  look.focused = focus == control;
  look.client = ClientRectLocked(*w);
  HFONT font = w->font;
  lock.unlock();
  auto f = FindGdi<Font>(font);
  // A window with no usable font falls back to the default one.
  look.font = f ? f->logfont : DefaultGuiFont();
  return look;
}

ControlPaint::ControlPaint(HWND control) : control_(control) {
  HDC dc = BeginPaint(control, &paint_);
  dc_ = FindDc(dc);
}

ControlPaint::~ControlPaint() {
  // Paired with BeginPaint only when its handle led to a context.
  if (dc_) EndPaint(control_, &paint_);
}

}  // namespace lumo::ui
