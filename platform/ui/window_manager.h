// The window manager's records: classes, windows, per-thread queues, and the one lock that
// guards them. Window procedures, hooks and timer procedures are always called without it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/message.h"
#include "platform/ui/message_ring.h"
#include "platform/ui/window.h"

namespace lumo::ui {

class Surface;
struct DialogState;

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;  // built in: found whatever instance asks for it
};

struct ThreadQueue;

// Characters of window text held without growing.
constexpr size_t kWindowTextRoom = 127;

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;       // children only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // creation order: painted first to last, hit last to first
  RECT rect{};  // in the parent's client coordinates, or the screen's for top-level windows
  std::string text;
  std::string painted_text;  // the text a built-in control draws, copied without growing
  std::string frame_text;    // the caption its frame draws, copied the same way
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  std::vector<uint8_t> extra;
  std::shared_ptr<ThreadQueue> queue;
  HFONT font = nullptr;  // the font built-in controls draw with

  bool has_update = false;
  RECT update{};  // client coordinates
  bool erase = false;
  bool frame_dirty = true;
  bool destroying = false;

  std::shared_ptr<Surface> surface;  // top-level windows: what the window looks like
  bool needs_present = false;
  uintptr_t native = 0;  // the display's window, if any

  std::shared_ptr<void> control;        // state of a built-in control
  std::shared_ptr<DialogState> dialog;  // dialogs
};

struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const std::function<void()>* task = nullptr;  // runs instead of a window procedure
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

struct Hook {
  HHOOK handle;
  HOOKPROC proc;
};

// A top-level window whose surface is to be shown, noted under the window lock and shown after it.
struct PendingPresent {
  uintptr_t native;
  std::shared_ptr<Surface> surface;
};

struct ThreadQueue {
  DWORD thread_id = 0;
  bool alive = true;
  MessageRing posted;
  MessageRing input;
  // Oldest first. Rarely more than one; a vector keeps its room, so sending allocates nothing.
  std::vector<std::shared_ptr<SentMessage>> incoming;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  std::vector<Hook> hooks;  // newest first
  int handling_sent = 0;
  MSG last{};
  std::vector<PendingPresent> presenting;  // the queue's thread alone; keeps its room
  std::condition_variable wake;
};

using WindowPtr = std::shared_ptr<Window>;
using Lock = std::unique_lock<std::mutex>;

// The lock over every record above.
std::mutex& WindowLock();
// Whether the calling thread holds it.
bool WindowLockHeldHere();
// First use of the layer: built-in classes, the message box, the display.
void EnsureInitialised();

// With the lock held.
WindowPtr FindLocked(HWND handle);
std::shared_ptr<ThreadQueue> CurrentQueueLocked();
std::shared_ptr<WindowClass> FindClassLocked(const char* name, HINSTANCE instance);
std::vector<WindowPtr> AllWindowsLocked();
// The window in table slot `index` (1 up to WindowSlotEndLocked()), null for a free slot or a
// window being destroyed. For the paths that run with every message and must not copy the table.
Window* WindowInSlotLocked(size_t index);
size_t WindowSlotEndLocked();
// Calls `visit(window)` for every window until it returns false.
template <typename Visit>
void ForEachWindowLocked(Visit&& visit) {
  for (size_t i = 1, end = WindowSlotEndLocked(); i < end; ++i) {
    Window* w = WindowInSlotLocked(i);
    if (w && !visit(*w)) return;
  }
}
WindowPtr RootLocked(const WindowPtr& window);
// Client area in the window's own coordinates (window rect origin at 0, 0).
RECT ClientInWindowLocked(const Window& window);
RECT ClientRectLocked(const Window& window);
POINT ClientOriginOnScreenLocked(const Window& window);
POINT WindowOriginOnScreenLocked(const Window& window);
// The window's origin inside its root's surface.
POINT WindowOriginInRootLocked(const Window& window);
// What of the window (client area, or all of it) can be seen, in root surface coordinates.
RECT VisibleInRootLocked(const Window& window, bool whole);
bool IsVisibleLocked(const Window& window);  // itself and every ancestor
bool IsEnabledLocked(const Window& window);
void WakeLocked(ThreadQueue& queue);

HWND AllocateHandleLocked(const WindowPtr& window);
void ReleaseHandleLocked(HWND handle);
bool AddClassLocked(std::shared_ptr<WindowClass> windowClass);
bool RemoveClassLocked(const char* name, HINSTANCE instance);
// The top-level windows, topmost first.
std::vector<HWND>& ZOrderLocked();
// The deepest visible window under a screen point; for input, disabled children and transparent
// ones (group boxes) let the point through to their parent.
WindowPtr HitTestLocked(POINT screen, bool forInput);
// Posts an input message to the window's thread.
void PostInputLocked(const Window& window, const MSG& msg);

// Without the lock.
WindowPtr Find(HWND handle);
std::shared_ptr<ThreadQueue> CurrentQueue();
bool IsOwnThread(const Window& window);
LRESULT CallProcedure(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageA, or with `wait` false the send of a notification: another thread's window gets
// it as a sent message, and the caller does not wait for that thread to come to it.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wait);
// Focus, activation and capture changes tell other threads' windows without waiting, so that a
// thread showing a window never waits for one that is busy or waiting for it.
void SendNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs `task` on the thread that owns `window` and waits for it; false if that thread is gone.
bool RunOnWindowThread(HWND window, const std::function<void()>& task);

// Registration of a built-in class.
void RegisterSystemClass(const char* name, UINT style, WNDPROC proc, HCURSOR cursor,
                         HBRUSH background, int windowExtra = 0);

inline HWND HandleOf(const WindowPtr& window) { return window ? window->handle : nullptr; }

}  // namespace lumo::ui
