// The thread that owns the source's windows when the application never pumps messages.
//
// The main window lives on a message loop: it paints, takes clicks and keys, runs its timers and
// shows the live video from it. A Windows-style application calls DS_Entry from the thread that
// owns its own window and pumps it, passing each event through MSG_PROCESSEVENT; the source's
// windows then live on that thread, as they always have. A TWAIN application on Linux registers
// a callback and never pumps ours. So when MSG_ENABLEDS comes from a thread that owns no window,
// the source starts this thread, creates its window on it, and carries every DS_Entry call to
// it until MSG_CLOSEDS has destroyed the window; the thread ends with that call.
//
// Every piece of the source's state is then touched by this one thread, so none needs a lock:
// the application's triplets and the user's clicks are alike messages of this thread. A call
// is a sent message, so the caller waits for it while its own thread still handles what is
// sent to it; this thread never waits for the caller. Notifications go out from here through
// the manager's DSM_Entry, which on Linux runs the application's callback on this thread, and
// the managers hold no lock while they call a source or a callback.
#pragma once

#include <functional>
#include <thread>

#include "platform/base/modules.h"
#include "platform/ui/ui_types.h"

namespace lumo::twain {

class WindowThread {
 public:
  // Starts the thread; started() tells whether it runs and takes calls.
  WindowThread();
  // Ends the thread's message loop and waits for it; on the thread itself, lets it end once it
  // is back in its loop.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  bool started() const { return calls_ != nullptr; }
  bool IsCurrent() const;
  // Runs `call` on the thread and waits for it; false when the thread could not take it.
  bool Run(const std::function<void()>& call) const;

  // Whether the calling thread owns a top-level window, and so pumps the messages of the
  // windows it makes.
  static bool CallerPumps();

 private:
  std::thread thread_;
  DWORD id_ = 0;
  HWND calls_ = nullptr;  // the thread's window that runs the calls
  // Held while the thread runs: the library stays loaded even if a manager unloads it without
  // closing the source first.
  HMODULE module_ = nullptr;
};

}  // namespace lumo::twain
