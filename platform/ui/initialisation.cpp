// The layer starts itself on first use: built-in classes, message boxes, the display.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/message_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/icons.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {
namespace {

std::unique_ptr<DisplayBackend>& BackendSlot() {
  static auto* slot = new std::unique_ptr<DisplayBackend>;
  return *slot;
}

DisplayKind g_kind = DisplayKind::kHeadless;

bool WantsX11() {
  const char* choice = getenv("LUMO_DISPLAY");
  if (choice && strcmp(choice, "x11") == 0) return true;
  if (choice && *choice) return false;
  const char* display = getenv("DISPLAY");
  return display && *display;
}

// Any process that loads the layer gets its message boxes, once: a handler the program installs
// later stays in place when the layer first starts.
__attribute__((constructor)) void InstallMessageBox() {
  lumo::base::SetMessageBoxHandler(ShowMessageBox, nullptr);
}

}  // namespace

void RegisterSystemClasses() {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  auto face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  auto window = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  auto info = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_INFOBK + 1));
  RegisterSystemClass("Button", CS_DBLCLKS, ButtonProc, arrow, nullptr);
  RegisterSystemClass("Static", 0, StaticProc, arrow, nullptr);
  RegisterSystemClass("Edit", CS_DBLCLKS, EditProc, LoadCursorA(nullptr, IDC_IBEAM), nullptr);
  RegisterSystemClass("ComboBox", CS_DBLCLKS, ComboBoxProc, arrow, nullptr);
  RegisterSystemClass(kDropListClass, CS_SAVEBITS, DropListProc, arrow, window);
  RegisterSystemClass("msctls_trackbar32", 0, TrackbarProc, arrow, nullptr);
  RegisterSystemClass("msctls_progress32", CS_HREDRAW | CS_VREDRAW, ProgressProc, arrow, face);
  RegisterSystemClass("tooltips_class32", CS_SAVEBITS, TooltipProc, arrow, info);
  RegisterSystemClass(kTabClass, CS_DBLCLKS, TabProc, arrow, face);
  RegisterSystemClass(kDialogClass, CS_SAVEBITS | CS_DBLCLKS, DialogProc, arrow, face,
                      DWLP_USER + static_cast<int>(sizeof(LONG_PTR)));
}

void EnsureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSystemClasses();
    if (WantsX11()) {
      if (auto x11 = OpenX11Display()) {
        BackendSlot() = std::move(x11);
        g_kind = DisplayKind::kX11;
      }
    }
    if (!BackendSlot()) BackendSlot() = std::make_unique<DisplayBackend>();
  });
}

DisplayBackend& Backend() {
  if (!BackendSlot()) {
    static DisplayBackend headless;
    return headless;
  }
  return *BackendSlot();
}

DisplayKind CurrentDisplay() {
  EnsureInitialised();
  return g_kind;
}

void PresentPendingWindows() {
  std::shared_ptr<ThreadQueue> self;
  {
    Lock lock(WindowLock());
    self = CurrentQueueLocked();
    ForEachWindowLocked([&](Window& w) {
      if (w.queue == self && w.needs_present && !(w.style & WS_CHILD)) {
        w.needs_present = false;
        if (w.native && w.surface) self->presenting.push_back({w.native, w.surface});
      }
      return true;
    });
  }
  // Only this thread destroys these windows, so their display windows outlive the presenting.
  for (const PendingPresent& window : self->presenting) {
    Backend().Present(window.native, *window.surface);
  }
  self->presenting.clear();
}

}  // namespace lumo::ui

// The control classes are registered with the layer itself; these only make sure it has started.
void InitCommonControls() { lumo::ui::EnsureInitialised(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  lumo::ui::EnsureInitialised();
  return TRUE;
}
