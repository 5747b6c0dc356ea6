// The small pop-up in the screen's corner that shows the timing line while frames are read in the
// caller's thread. A window belongs to the thread that created it: only that thread changes or
// destroys it directly.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::transport {

class StatusWindow {
 public:
  StatusWindow() = default;
  ~StatusWindow() { Destroy(); }
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  // Creates and shows the window unless it is already there.
  void Create();
  // Shows `text`; only from the window's own thread, where it cannot wait on anyone.
  void Show(const char* text);
  void Destroy();
  bool Exists() const;

 private:
  bool OnOwnThread() const;

  HWND window_ = nullptr;
};

}  // namespace lumo::transport
