// What a display does with top-level windows. Headless does nothing: windows live only in their
// surfaces. Calls come with the window lock held, except Present.
#pragma once

#include "platform/ui/window_manager.h"

namespace lumo::ui {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual void Created(Window&) {}
  virtual void Destroyed(Window&) {}
  virtual void Shown(Window&, bool /*visible*/) {}
  virtual void Moved(Window&) {}
  virtual void Raised(Window&) {}
  // Copies a window's surface to the screen, on the window's own thread. It takes the GDI lock,
  // so it comes without the window lock: that lock is never held while the GDI lock is taken.
  virtual void Present(uintptr_t /*native*/, Surface& /*surface*/) {}
  virtual bool ScreenSize(int* /*width*/, int* /*height*/) { return false; }
};

DisplayBackend& Backend();
// Opens the X11 display; null when it cannot be opened.
std::unique_ptr<DisplayBackend> OpenX11Display();
// Shows on the display what the calling thread's windows have painted since.
void PresentPendingWindows();

}  // namespace lumo::ui
