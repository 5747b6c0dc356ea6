#include "twain/window_thread.h"

#include <climits>
#include <cstring>
#include <future>

#include "platform/base/module_info.h"
#include "platform/base/threads.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::twain {

namespace {

constexpr UINT kRunCall = WM_APP + 1;  // lParam: the std::function to run
constexpr UINT kEndLoop = WM_APP + 2;
constexpr char kCallsClass[] = "LumoSourceCalls";
constexpr char kDialogClass[] = "#32770";

LRESULT CallsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kRunCall:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return TRUE;
    case kEndLoop:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// A class left by an earlier load of this library names that load's procedure.
bool RegisterCallsClass() {
  WNDCLASSA existing{};
  if (GetClassInfoA(nullptr, kCallsClass, &existing)) {
    if (existing.lpfnWndProc == CallsProc) return true;
    UnregisterClassA(kCallsClass, existing.hInstance);
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = CallsProc;
  wc.lpszClassName = kCallsClass;
  return RegisterClassA(&wc) != 0;
}

HWND TopLevelOf(HWND window) {
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
    window = GetParent(window);
  return window;
}

bool IsDialog(HWND window) {
  char name[sizeof kDialogClass + 1] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, kDialogClass) == 0;
}

// What the application's loop would do for a modeless dialog: Tab, Enter, Escape and mnemonics
// go to the dialog they belong to.
void PumpMessages() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    const HWND top = TopLevelOf(msg.hwnd);
    if (top != nullptr && IsDialog(top) && IsDialogMessageA(top, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

BOOL NoteWindow(HWND, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

HMODULE ReferenceToThisLibrary() {
  HMODULE self = LumoModuleFromAddress(reinterpret_cast<const void*>(&CallsProc));
  char path[PATH_MAX] = {};
  if (self == nullptr || GetModuleFileNameA(self, path, sizeof path) == 0) return nullptr;
  return LoadLibraryA(path);
}

}  // namespace

WindowThread::WindowThread() : module_(ReferenceToThisLibrary()) {
  std::promise<HWND> ready;
  std::future<HWND> calls = ready.get_future();
  try {
    thread_ = std::thread([ready = std::move(ready)]() mutable {
      const HWND window = RegisterCallsClass()
                              ? CreateWindowExA(0, kCallsClass, nullptr, 0, 0, 0, 0, 0, nullptr,
                                                nullptr, nullptr, nullptr)
                              : nullptr;
      ready.set_value(window);
      if (window == nullptr) return;
      PumpMessages();
      DestroyWindow(window);
    });
  } catch (...) {
    return;
  }
  calls_ = calls.get();
  id_ = GetWindowThreadProcessId(calls_, nullptr);
}

WindowThread::~WindowThread() {
  if (calls_ != nullptr) PostMessageA(calls_, kEndLoop, 0, 0);
  if (!thread_.joinable()) {
    if (module_ != nullptr) FreeLibrary(module_);
    return;
  }
  if (IsCurrent()) {
    // Still inside a call of its own: it ends when the call returns to its loop, and keeps the
    // library loaded for good, as nothing can release it after its last instruction.
    thread_.detach();
    return;
  }
  thread_.join();
  if (module_ != nullptr) FreeLibrary(module_);
}

bool WindowThread::IsCurrent() const { return calls_ != nullptr && GetCurrentThreadId() == id_; }

bool WindowThread::Run(const std::function<void()>& call) const {
  if (calls_ == nullptr) return false;
  if (IsCurrent()) {
    call();
    return true;
  }
  return SendMessageA(calls_, kRunCall, 0, reinterpret_cast<LPARAM>(&call)) == TRUE;
}

bool WindowThread::CallerPumps() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), NoteWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace lumo::twain
