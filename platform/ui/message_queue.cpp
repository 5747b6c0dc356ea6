// Sending, posting and retrieving messages; timers and message hooks.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/base/clock.h"
#include "platform/base/last_error.h"
#include "platform/base/threads.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {
namespace {

// Carries messages between threads and windows, and runs timers and message hooks. A send to a
// window of the calling thread calls its procedure at once; a send to another thread goes into
// that thread's incoming list and runs when the thread next retrieves or is itself waiting for a
// reply. Retrieval runs incoming messages first, then looks at posted messages, the quit flag,
// input, painting and timers in that order. One window lock guards the queues, hooks and timers.
// It is released around window procedures and hooks, so handles must be looked up again
// afterwards.
struct GlobalHook {
  HHOOK handle;
  HOOKPROC proc;
  DWORD thread_id;
};

// Caller holds the window lock. The list is allocated once and never freed, so it stays usable
// while static objects are destroyed.
std::vector<GlobalHook>& HooksLocked() {
  static auto* hooks = new std::vector<GlobalHook>;  // newest first
  return *hooks;
}

// Starts at 1 because a null handle is how SetWindowsHookExA reports failure.
uintptr_t g_next_hook = 1;
// Incremented before use, so the first timer without a window gets 0x7F01.
UINT_PTR g_next_timer_id = 0x7F00;

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A null filter accepts everything, and -1 accepts only messages that have no window.
bool MatchesWindow(HWND candidate, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return candidate == nullptr;
  return candidate == filter;
}

// The signed difference survives the wrap of the millisecond counter: now 5 and due 0xFFFFFFFB
// differ by 10, so the timer is due. This holds while the two times are less than 2^31 ms apart.
bool TimerDue(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

// Runs the messages other threads sent to this one.
void HandleIncomingLocked(Lock& lock, ThreadQueue& queue) {
  // The list is tested afresh each round, because a procedure that sends or retrieves can drain it
  // from a nested call.
  while (!queue.incoming.empty()) {
    auto sent = queue.incoming.front();
    // Taken out before the lock is released, so a nested call cannot run the same message twice.
    queue.incoming.erase(queue.incoming.begin());
    WNDPROC proc = nullptr;
    if (!sent->task) {
      WindowPtr window = FindLocked(sent->window);
      // If the window has gone or belongs to another queue, proc stays null. The message still
      // completes with result 0, so its sender is not left waiting.
      if (window && window->queue.get() == &queue) proc = window->proc;
    }
    // A count rather than a flag, since handling one sent message can lead to handling another
    // inside it. InSendMessage reads it.
    ++queue.handling_sent;
    lock.unlock();
    LRESULT result = 0;
    if (sent->task) {
      try {
        (*sent->task)();
        // Tells RunOnWindowThread that the task ran to its end; a task that throws leaves 0.
        result = 1;
      } catch (...) {
      }
    } else if (proc) {
      result = CallProcedure(proc, sent->window, sent->message, sent->wParam, sent->lParam);
    }
    lock.lock();
    --queue.handling_sent;
    sent->result = result;
    // Set after the result and under the lock. Once the lock is released the sender may return and
    // its stack frame, which holds the message, is gone.
    sent->done = true;
    if (sent->sender) WakeLocked(*sent->sender);
  }
}

HWND PaintCandidateLocked(const ThreadQueue& queue, HWND filter) {
  HWND found = nullptr;
  ForEachWindowLocked([&](Window& w) {
    if (w.queue.get() != &queue || !w.has_update) return true;
    if (!IsVisibleLocked(w)) {
      // A hidden window loses its request here, so it needs a new invalidation to be painted
      // later.
      w.has_update = false;
      return true;
    }
    if (filter && w.handle != filter) return true;
    bool ancestorPending = false;
    // Climbs as long as the window is a child. A child waits while a visible ancestor still needs
    // painting, because the ancestor would paint over it. A filter naming the child skips that
    // wait.
    for (WindowPtr p = (w.style & WS_CHILD) ? FindLocked(w.parent) : nullptr; p;
         p = (p->style & WS_CHILD) ? FindLocked(p->parent) : nullptr) {
      if (p->has_update && IsVisibleLocked(*p)) ancestorPending = true;
    }
    if (ancestorPending && !filter) return true;
    found = w.handle;
    return false;
  });
  return found;
}

// The mouse message's side effects a user's action has before the window sees it: activation
// by a click and the cursor shape.
void PrepareMouseMessage(const MSG& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
      msg.message == WM_LBUTTONDBLCLK) {
    HWND root = nullptr;
    {
      // The lock covers just the lookup, since the sends below run window procedures.
      Lock lock(WindowLock());
      if (WindowPtr w = FindLocked(msg.hwnd)) root = HandleOf(RootLocked(w));
    }
    if (root && GetActiveWindow() != root && IsWindowEnabled(root)) {
      LRESULT how =
          SendMessageA(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                       MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
      // Every answer but MA_NOACTIVATE activates the root, including the 0 of a procedure that
      // ignores the message.
      if (how != MA_NOACTIVATE) SetActiveWindow(root);
    }
  }
  SendMessageA(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
               MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= 0x020D; }

// One retrieval pass; true with `msg` filled when something matched.
bool RetrieveLocked(Lock& lock, ThreadQueue& queue, MSG* msg, HWND filter, UINT min, UINT max,
                    bool remove) {
  // Runs sent messages whatever the filter says. It can release the lock, so it must come before
  // any iterator is taken.
  HandleIncomingLocked(lock, queue);
  for (auto it = queue.posted.begin(); it != queue.posted.end();) {
    // Messages for destroyed windows are discarded as the scan meets them, even when the caller
    // only peeks.
    if (it->hwnd && !FindLocked(it->hwnd)) {
      it = queue.posted.erase(it);
      continue;
    }
    if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
      *msg = *it;
      if (remove) queue.posted.erase(it);
      return true;
    }
    ++it;
  }
  // Quit is a flag and not a queued message, so matching posted messages are delivered before it.
  // The window filter is not consulted, and a peek without removal leaves the flag set.
  if (queue.quit && InRange(WM_QUIT, min, max)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0, timeGetTime(), {}};
    if (remove) queue.quit = false;
    return true;
  }
  for (auto it = queue.input.begin(); it != queue.input.end();) {
    if (it->hwnd && !FindLocked(it->hwnd)) {
      it = queue.input.erase(it);
      continue;
    }
    if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
      *msg = *it;
      if (remove) {
        // Erased before the lock is released: the iterator is just an index into the ring, and
        // other threads may change the ring meanwhile.
        queue.input.erase(it);
        // Activation and cursor handling happen on removal alone, so repeated peeks at one click
        // do not repeat them.
        if (IsMouseMessage(msg->message)) {
          lock.unlock();
          PrepareMouseMessage(*msg);
          lock.lock();
          // Those handlers may have destroyed the window. The message is then dropped and the pass
          // reports nothing, although later input may be waiting.
          if (!FindLocked(msg->hwnd)) return false;
        }
      }
      return true;
    }
    ++it;
  }
  if (InRange(WM_PAINT, min, max)) {
    // WM_PAINT is made up from the window's update flag and is never stored. Retrieving it does
    // not clear the flag; painting or validating does.
    if (HWND w = PaintCandidateLocked(queue, filter)) {
      *msg = MSG{w, WM_PAINT, 0, 0, timeGetTime(), {}};
      return true;
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    DWORD now = timeGetTime();
    for (Timer& t : queue.timers) {
      if (!MatchesWindow(t.window, filter) || !TimerDue(now, t.due)) continue;
      *msg = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {}};
      // Counted from now and not from the old due time, so missed periods merge into one message.
      // With a period of 50, a timer due at 100 but retrieved at 260 is next due at 310.
      if (remove) t.due = now + t.elapse;
      return true;
    }
  }
  return false;
}

// Sleeps until woken or until a timer may be due. It can return with nothing to retrieve, which is
// why GetMessageA loops around it.
void WaitLocked(Lock& lock, ThreadQueue& queue) {
  // A message sent while the pass had the lock released has already given its wake-up, so sleeping
  // now could miss it.
  if (!queue.incoming.empty()) return;
  if (queue.timers.empty()) {
    queue.wake.wait(lock);
    return;
  }
  DWORD now = timeGetTime();
  int64_t wait = 20;  // short, so that a test clock moved by another thread is noticed
  for (const Timer& t : queue.timers) {
    // Picks the nearest due time, at most 20 ms: a timer due in 7 ms gives 7, one due in 300 ms
    // gives 20, and an overdue one gives 0, which is raised to 1 below.
    wait = std::min<int64_t>(wait, std::max<int64_t>(0, static_cast<int32_t>(t.due - now)));
  }
  queue.wake.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(wait, 1)));
}

// Calls just the first hook at or after `start` that is global or belongs to this thread. Older
// hooks run only if that hook calls CallNextHookEx. The procedure is copied out and called without
// the lock, so it can add or remove hooks itself.
LRESULT CallHookChain(size_t start, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC proc = nullptr;
  {
    Lock lock(WindowLock());
    DWORD self = GetCurrentThreadId();
    auto& hooks = HooksLocked();
    for (size_t i = start; i < hooks.size(); ++i) {
      if (hooks[i].thread_id == 0 || hooks[i].thread_id == self) {
        proc = hooks[i].proc;
        break;
      }
    }
  }
  if (!proc) return 0;
  try {
    return proc(code, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

void CallGetMessageHooks(MSG* msg, bool removed) {
  CallHookChain(0, HC_ACTION, removed ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
}

// Sends and waits, handling what is sent to this thread meanwhile. The message lives in the
// sender's frame: the receiver touches it only under the lock, and the sender leaves only once
// it is done, so the queue holds it without owning it and sending allocates nothing.
LRESULT SendAcross(Lock& lock, const std::shared_ptr<ThreadQueue>& self, ThreadQueue& target,
                   SentMessage& message) {
  message.sender = self;
  // Sharing an empty owner gives a pointer without a reference count, so dropping it deletes
  // nothing.
  const std::shared_ptr<SentMessage> sent(std::shared_ptr<SentMessage>(), &message);
  target.incoming.push_back(sent);
  WakeLocked(target);
  // Serving this thread's own incoming messages avoids a deadlock. If A sends to B and B's
  // procedure sends back to A, A answers from inside this loop, B finishes, and A gets its result.
  while (!message.done) {
    HandleIncomingLocked(lock, *self);
    // The reply may have come while the call above had the lock released. Its wake-up is then
    // already spent, and waiting would sleep on with the answer present.
    if (message.done) break;
    self->wake.wait(lock);
  }
  return message.result;
}

}  // namespace

// False means the window is gone, its thread's queue is no longer alive, or the task threw on the
// other thread. On the window's own thread the task runs directly and its exceptions reach the
// caller.
bool RunOnWindowThread(HWND window, const std::function<void()>& task) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return false;
  auto self = CurrentQueueLocked();
  if (w->queue == self) {
    lock.unlock();
    task();
    return true;
  }
  if (!w->queue->alive) return false;
  SentMessage sent;
  // Points at the caller's function object, which stays valid because SendAcross returns only
  // after the task is done.
  sent.task = &task;
  auto target = w->queue;
  return SendAcross(lock, self, *target, sent) != 0;
}

// For a window of the calling thread `wait` makes no difference: the procedure has run by the time
// this returns.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wait) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto self = CurrentQueueLocked();
  if (w->queue == self) {
    WNDPROC proc = w->proc;
    lock.unlock();
    return CallProcedure(proc, window, message, wParam, lParam);
  }
  // A queue that is no longer alive would not answer, so a waiting sender would hang.
  if (!w->queue->alive) return 0;
  auto target = w->queue;
  SentMessage sent;
  sent.window = window;
  sent.message = message;
  sent.wParam = wParam;
  sent.lParam = lParam;
  if (wait) return SendAcross(lock, self, *target, sent);
  // Nobody waits for a notification, so it owns itself.
  target->incoming.push_back(std::make_shared<SentMessage>(sent));
  WakeLocked(*target);
  return 0;
}

void SendNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Deliver(window, message, wParam, lParam, false);
}

// Caller holds the lock. Input is retrieved after matching posted messages and the quit flag.
void PostInputLocked(const Window& window, const MSG& msg) {
  window.queue->input.push_back(msg);
  WakeLocked(*window.queue);
}

}  // namespace lumo::ui

using namespace lumo::ui;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(window, message, wParam, lParam, true);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EnsureInitialised();
  Lock lock(WindowLock());
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    WindowPtr w = FindLocked(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = w->queue;
  } else {
    // Without a window the message goes to the calling thread's own queue.
    queue = CurrentQueueLocked();
  }
  if (!queue->alive) return FALSE;
  queue->posted.push_back(MSG{window, message, wParam, lParam, timeGetTime(), {}});
  WakeLocked(*queue);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  EnsureInitialised();
  Lock lock(WindowLock());
  std::shared_ptr<ThreadQueue> queue;
  if (threadId == GetCurrentThreadId()) queue = CurrentQueueLocked();
  // Another thread is found through a window it owns, so a thread without windows can be reached
  // only by itself.
  for (const WindowPtr& w : AllWindowsLocked()) {
    if (!queue && w->queue->thread_id == threadId) queue = w->queue;
  }
  if (!queue || !queue->alive) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->posted.push_back(MSG{nullptr, message, wParam, lParam, timeGetTime(), {}});
  WakeLocked(*queue);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  EnsureInitialised();
  Lock lock(WindowLock());
  auto queue = CurrentQueueLocked();
  // Sets a flag on the calling thread, so a second call before retrieval replaces the exit code
  // and still yields one WM_QUIT.
  queue->quit = true;
  queue->quit_code = exitCode;
  WakeLocked(*queue);
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  // Failure is -1, which a loop testing only for non-zero takes for a message.
  if (!msg) return -1;
  EnsureInitialised();
  Lock lock(WindowLock());
  if (window && window != reinterpret_cast<HWND>(-1) && !FindLocked(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto queue = CurrentQueueLocked();
  while (!RetrieveLocked(lock, *queue, msg, window, filterMin, filterMax, true)) {
    lock.unlock();
    PresentPendingWindows();
    lock.lock();
    // A second pass is needed because the lock was released: a message that arrived meanwhile has
    // already signalled, and the wait would not notice it.
    if (RetrieveLocked(lock, *queue, msg, window, filterMin, filterMax, true)) break;
    WaitLocked(lock, *queue);
  }
  lock.unlock();
  // Hooks get the caller's own MSG and may change it. The WM_QUIT test below sees the changed
  // message.
  CallGetMessageHooks(msg, true);
  lock.lock();
  queue->last = *msg;
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  auto queue = CurrentQueueLocked();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  if (!RetrieveLocked(lock, *queue, msg, window, filterMin, filterMax, remove)) {
    lock.unlock();
    PresentPendingWindows();
    return FALSE;
  }
  lock.unlock();
  CallGetMessageHooks(msg, remove);
  lock.lock();
  // Only removed messages count as the last one for GetMessageTime and GetMessagePos.
  if (remove) queue->last = *msg;
  return TRUE;
}

BOOL WaitMessage() {
  EnsureInitialised();
  PresentPendingWindows();
  Lock lock(WindowLock());
  auto queue = CurrentQueueLocked();
  MSG probe;
  // Probes without removing, though sent messages are still run.
  if (RetrieveLocked(lock, *queue, &probe, nullptr, 0, 0, false)) return TRUE;
  WaitLocked(lock, *queue);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  EnsureInitialised();
  // RetrieveLocked puts the timer's procedure in lParam. It is called directly without looking up
  // the window, and a null one falls through to the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    try {
      proc(msg->hwnd, WM_TIMER, msg->wParam, timeGetTime());
    } catch (...) {
    }
    return 0;
  }
  WNDPROC proc = nullptr;
  {
    Lock lock(WindowLock());
    WindowPtr w = FindLocked(msg->hwnd);
    // A window is dispatched only on the thread that owns it.
    if (!w || !IsOwnThread(*w)) return 0;
    proc = w->proc;
  }
  LRESULT result = CallProcedure(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that neither painted nor validated would get WM_PAINT for ever.
    Lock lock(WindowLock());
    if (WindowPtr w = FindLocked(msg->hwnd)) w->has_update = false;
  }
  return result;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  int ch = 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Control is tested before shift: the C key gives 3 with control, 'C' with shift and 'c' with
    // neither.
    ch = control ? vk - 'A' + 1 : (shift ? vk : vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9') {
    ch = vk;
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
             vk == VK_TAB) {
    ch = vk == VK_RETURN ? '\r' : vk;
  } else if (vk == VK_SUBTRACT || vk == VK_OEM_MINUS) {
    ch = '-';
  }
  if (ch == 0) return FALSE;
  UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(msg->hwnd);
  if (!w) return FALSE;
  // Put at the front so the character comes before input already waiting. With a second key press
  // queued, the first key's character is still retrieved ahead of it.
  w->queue->input.push_front(
      MSG{msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
  WakeLocked(*w->queue);
  return TRUE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProcedure(proc, window, message, wParam, lParam);
}

BOOL InSendMessage() {
  Lock lock(WindowLock());
  return CurrentQueueLocked()->handling_sent > 0;
}

DWORD GetMessageTime() {
  Lock lock(WindowLock());
  return CurrentQueueLocked()->last.time;
}

DWORD GetMessagePos() {
  Lock lock(WindowLock());
  const MSG& last = CurrentQueueLocked()->last;
  return MAKELONG(static_cast<WORD>(last.pt.x), static_cast<WORD>(last.pt.y));
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return 0;
  static auto* names = new std::map<std::string, UINT>;
  Lock lock(WindowLock());
  std::string key(name);
  // Names are compared without regard to case, so "Foo" and "FOO" share one id.
  for (auto& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  auto found = names->find(key);
  if (found != names->end()) return found->second;
  // Names are never removed, so the map's size gives unused ids: 0xC000, then 0xC001.
  UINT id = 0xC000 + static_cast<UINT>(names->size());
  (*names)[key] = id;
  return id;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  EnsureInitialised();
  Lock lock(WindowLock());
  if (window) {
    WindowPtr w = FindLocked(window);
    if (!w || !IsOwnThread(*w)) {
      SetLastError(w ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  auto queue = CurrentQueueLocked();
  // The floor of 10 ms keeps a zero period from being due on every pass.
  elapse = std::max<UINT>(elapse, 10);
  DWORD due = timeGetTime() + elapse;
  for (Timer& t : queue->timers) {
    // Setting an existing timer again replaces it in place. A timer with neither window nor id
    // matches nothing, so each such call adds a new one.
    if (t.window == window && t.id == id && (window || id != 0)) {
      t = Timer{window, id, elapse, proc, due};
      return window ? 1 : id;
    }
  }
  // Without a window, an id that matched no timer is replaced by a generated one, so the caller
  // must keep the returned value for KillTimer.
  if (!window) id = ++g_next_timer_id;
  queue->timers.push_back(Timer{window, id, elapse, proc, due});
  WakeLocked(*queue);
  // Zero means failure, so a window timer with id 0 returns 1 but stays stored under 0.
  return window ? (id ? id : 1) : id;
}

// Searches the calling thread's timers alone. Since WM_TIMER is never queued, no message from the
// timer can be retrieved afterwards.
BOOL KillTimer(HWND window, UINT_PTR id) {
  EnsureInitialised();
  Lock lock(WindowLock());
  auto queue = CurrentQueueLocked();
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (kind != WH_GETMESSAGE || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EnsureInitialised();
  Lock lock(WindowLock());
  auto handle = reinterpret_cast<HHOOK>(g_next_hook++);
  auto& hooks = HooksLocked();
  // Inserted at the front, so the newest hook runs first and the next index is the next older
  // hook.
  hooks.insert(hooks.begin(), GlobalHook{handle, proc, threadId});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Lock lock(WindowLock());
  auto& hooks = HooksLocked();
  auto it = std::find_if(hooks.begin(), hooks.end(),
                         [&](const GlobalHook& h) { return h.handle == hook; });
  if (it == hooks.end()) return FALSE;
  hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  size_t next = 0;
  {
    Lock lock(WindowLock());
    auto& hooks = HooksLocked();
    auto it = std::find_if(hooks.begin(), hooks.end(),
                           [&](const GlobalHook& h) { return h.handle == hook; });
    // A hook that removes itself before calling on is no longer found, so the older hooks are
    // skipped and the result is 0.
    if (it == hooks.end()) return 0;
    next = static_cast<size_t>(it - hooks.begin()) + 1;
  }
  return CallHookChain(next, code, wParam, lParam);
}
