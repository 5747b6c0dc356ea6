/*
 * Holds the process-wide state of the window system: the handle table, the window classes, the
 * stacking order and one message queue per thread, with the geometry of nested windows on top.
 * WindowLock guards the shared parts. Functions ending in Locked expect the caller to hold it,
 * while Find, CurrentQueue and RegisterSystemClass take it themselves and must not be called with
 * it held, since the mutex is not recursive. Windows refer to parents and children by handle, so
 * each walk through the tree goes through FindLocked and has to cope with null.
 */
#include "platform/ui/window_manager.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

#include "platform/base/threads.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/window_frame.h"

namespace lumo::ui {

namespace {

// Handles are the slot index in the low word and the slot's generation in the high word, so a
// 16-bit handle still names the window and a stale 32-bit one does not.
constexpr uintptr_t kSlotCount = 0xFFFF;

// The vectors have 0x10000 entries, so any 16-bit index is in range. Slots from `next_unused` up
// have never been handed out, and slot 0 never is, which keeps a zero low word from naming a
// window.
struct Table {
  std::vector<WindowPtr> slots = std::vector<WindowPtr>(kSlotCount + 1);
  std::vector<uint16_t> generations = std::vector<uint16_t>(kSlotCount + 1, 1);
  std::deque<uint16_t> free;  // oldest freed first, so a slot is reused as late as possible
  uint16_t next_unused = 1;
  std::vector<std::shared_ptr<WindowClass>> classes;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every thread's exit
  return *table;
}

// Ends a thread's queue when the thread ends: waiting senders are released with 0 and the
// thread's windows stop being windows.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOwner() {
    // A thread that never asked for a queue has nothing to clean up.
    if (!queue) return;
    Lock lock(WindowLock());
    queue->alive = false;
    for (auto& sent : queue->incoming) {
      sent->done = true;
      if (sent->sender) sent->sender->wake.notify_all();
    }
    queue->incoming.clear();
    queue->timers.clear();
    queue->hooks.clear();
    Table& table = TheTable();
    auto& z = ZOrderLocked();
    for (size_t i = 1; i < table.next_unused; ++i) {
      WindowPtr& slot = table.slots[i];
      if (slot && slot->queue == queue) {
        if (!(slot->style & WS_CHILD)) {
          // Gone from the screen too, not left there as a picture nobody answers for.
          z.erase(std::remove(z.begin(), z.end(), slot->handle), z.end());
          Backend().Destroyed(*slot);
        }
        // Others may still hold a WindowPtr to this window; the flag tells them it is gone after
        // the slot has been emptied.
        slot->destroying = true;
        slot = nullptr;
        // Generations run from 1 to 0xFFFE and then back to 1 (0xFFFE % 0xFFFE + 1). 0 and 0xFFFF
        // are left out because FindLocked takes them as the mark of a 16-bit handle.
        table.generations[i] = static_cast<uint16_t>(table.generations[i] % 0xFFFE + 1);
        table.free.push_back(static_cast<uint16_t>(i));
      }
    }
    // Windows of other threads may have had children on this one. This needs a second pass, after
    // all the slots are emptied, because a child can sit in a later slot than its parent.
    for (size_t i = 1; i < table.next_unused; ++i) {
      const WindowPtr& slot = table.slots[i];
      if (!slot) continue;
      auto& kids = slot->children;
      kids.erase(std::remove_if(kids.begin(), kids.end(),
                                [&](HWND h) { return FindLocked(h) == nullptr; }),
                 kids.end());
    }
  }
};

thread_local QueueOwner t_queue;

}  // namespace

std::mutex& WindowLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

bool WindowLockHeldHere() {
  // The C library keeps its owner's thread id in the mutex.
  thread_local const pid_t self = gettid();
  // A relaxed read is enough: only this thread puts its own id there or clears it, so whatever
  // other threads do, the answer for this one stays right.
  return __atomic_load_n(&WindowLock().native_handle()->__data.__owner, __ATOMIC_RELAXED) == self;
}

// Fresh slots go first, up to index 0xFFFE, and only then the freed ones. Slot 5 in generation 3
// gives the handle 0x00030005. Returns null, leaving the window's handle as it was, when no slot
// is left.
HWND AllocateHandleLocked(const WindowPtr& window) {
  Table& table = TheTable();
  uint16_t index;
  if (table.next_unused < kSlotCount) {
    index = table.next_unused++;
  } else if (!table.free.empty()) {
    index = table.free.front();
    table.free.pop_front();
  } else {
    return nullptr;
  }
  table.slots[index] = window;
  uintptr_t value = (uintptr_t{table.generations[index]} << 16) | index;
  window->handle = reinterpret_cast<HWND>(value);
  return window->handle;
}

// The slot is found by the low word alone, so the handle has to be the window's current one.
// Moving the generation on makes full handles to the old window stale; a slot that is already
// empty is left alone, so it cannot enter the free list twice.
void ReleaseHandleLocked(HWND handle) {
  Table& table = TheTable();
  auto index = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFF);
  if (index == 0 || !table.slots[index]) return;
  table.slots[index] = nullptr;
  table.generations[index] = static_cast<uint16_t>(table.generations[index] % 0xFFFE + 1);
  table.free.push_back(index);
}

// Once slot 5 has moved from generation 3 to 4, 0x00030005 finds nothing, while 0x0005 and
// 0xFFFF0005 find the new occupant. A window marked as destroying is not found even while its slot
// still holds it.
WindowPtr FindLocked(HWND handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || (value >> 32) != 0) return nullptr;
  auto index = static_cast<uint16_t>(value & 0xFFFF);
  auto generation = static_cast<uint16_t>(value >> 16);
  Table& table = TheTable();
  if (index == 0) return nullptr;
  const WindowPtr& window = table.slots[index];
  if (!window || window->destroying) return nullptr;
  // A 16-bit handle (high word 0 or 0xFFFF) names whatever window the slot holds.
  if (generation != 0 && generation != 0xFFFF && generation != table.generations[index]) {
    return nullptr;
  }
  return window;
}

WindowPtr Find(HWND handle) {
  EnsureInitialised();
  Lock lock(WindowLock());
  return FindLocked(handle);
}

// The copies keep the windows alive after the lock is released. They come in slot order, not
// stacking order.
std::vector<WindowPtr> AllWindowsLocked() {
  std::vector<WindowPtr> all;
  Table& table = TheTable();
  for (size_t i = 1; i < table.next_unused; ++i) {
    const WindowPtr& slot = table.slots[i];
    if (slot && !slot->destroying) all.push_back(slot);
  }
  return all;
}

// Together with WindowSlotEndLocked this walks the table without copying it. Gaps give null, and
// the bare pointer holds no reference, so use it only under the lock.
Window* WindowInSlotLocked(size_t index) {
  Table& table = TheTable();
  if (index == 0 || index >= table.next_unused) return nullptr;
  Window* w = table.slots[index].get();
  return w && !w->destroying ? w : nullptr;
}

size_t WindowSlotEndLocked() { return TheTable().next_unused; }

// The first call on a thread makes its queue; the thread's QueueOwner ends it when the thread
// exits.
std::shared_ptr<ThreadQueue> CurrentQueueLocked() {
  if (!t_queue.queue) {
    t_queue.queue = std::make_shared<ThreadQueue>();
    t_queue.queue->thread_id = GetCurrentThreadId();
  }
  return t_queue.queue;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  EnsureInitialised();
  Lock lock(WindowLock());
  return CurrentQueueLocked();
}

bool IsOwnThread(const Window& window) { return window.queue == t_queue.queue; }

void WakeLocked(ThreadQueue& queue) { queue.wake.notify_all(); }

// Names match without regard to case. The caller's own class wins over a system class of the same
// name, and a system class over one from another module. With a null instance, any module's class
// counts as the caller's own.
std::shared_ptr<WindowClass> FindClassLocked(const char* name, HINSTANCE instance) {
  if (!name) return nullptr;
  std::shared_ptr<WindowClass> system;
  for (auto& c : TheTable().classes) {
    if (strcasecmp(c->name.c_str(), name) != 0) continue;
    if (!c->system && (c->instance == instance || instance == nullptr)) return c;
    if (c->system) system = c;
  }
  if (system) return system;
  // A class registered by another module is found too: modules here share one process.
  for (auto& c : TheTable().classes) {
    if (strcasecmp(c->name.c_str(), name) == 0) return c;
  }
  return nullptr;
}

// Only a class of the same module counts as a duplicate, so a module may reuse a system class's
// name and then gets its own from FindClassLocked.
bool AddClassLocked(std::shared_ptr<WindowClass> windowClass) {
  for (auto& c : TheTable().classes) {
    if (!c->system && c->instance == windowClass->instance &&
        strcasecmp(c->name.c_str(), windowClass->name.c_str()) == 0) {
      return false;
    }
  }
  TheTable().classes.push_back(std::move(windowClass));
  return true;
}

// System classes are never removed. Erasing drops only the table's reference, so whoever else
// holds the class keeps it.
bool RemoveClassLocked(const char* name, HINSTANCE instance) {
  auto& classes = TheTable().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (!(*it)->system && (*it)->instance == instance &&
        strcasecmp((*it)->name.c_str(), name) == 0) {
      classes.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<HWND>& ZOrderLocked() {
  static std::vector<HWND>* order = new std::vector<HWND>;
  return *order;
}

void RegisterSystemClass(const char* name, UINT style, WNDPROC proc, HCURSOR cursor,
                         HBRUSH background, int windowExtra) {
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->style = style;
  c->proc = proc;
  c->cursor = cursor;
  c->background = background;
  c->window_extra = windowExtra;
  c->system = true;
  Lock lock(WindowLock());
  TheTable().classes.push_back(std::move(c));
}

// Stops at the first window that is not a child, or at the last one whose parent can still be
// found. Null gives null.
WindowPtr RootLocked(const WindowPtr& window) {
  WindowPtr w = window;
  while (w && (w->style & WS_CHILD) && w->parent) {
    WindowPtr parent = FindLocked(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w;
}

// A 200 by 100 window with a sizing frame and caption gives {4, 23, 196, 96}. When the frame is
// larger than the window, the result is empty, never inverted.
RECT ClientInWindowLocked(const Window& window) {
  FrameInsets in = FrameInsetsFor(window.style, window.ex_style);
  LONG width = window.rect.right - window.rect.left;
  LONG height = window.rect.bottom - window.rect.top;
  RECT r{in.left, in.top, std::max<LONG>(in.left, width - in.right),
         std::max<LONG>(in.top, height - in.bottom)};
  return r;
}

RECT ClientRectLocked(const Window& window) {
  RECT c = ClientInWindowLocked(window);
  return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// A child's rect is relative to its parent's client area, so this and ClientOriginOnScreenLocked
// call each other up the chain until a window without a findable parent.
POINT WindowOriginOnScreenLocked(const Window& window) {
  POINT p{window.rect.left, window.rect.top};
  if ((window.style & WS_CHILD) && window.parent) {
    if (WindowPtr parent = FindLocked(window.parent)) {
      POINT origin = ClientOriginOnScreenLocked(*parent);
      p.x += origin.x;
      p.y += origin.y;
    }
  }
  return p;
}

POINT ClientOriginOnScreenLocked(const Window& window) {
  POINT p = WindowOriginOnScreenLocked(window);
  RECT c = ClientInWindowLocked(window);
  return POINT{p.x + c.left, p.y + c.top};
}

// The root's own position is left out, so the root gives {0, 0}. A child at {10, 10} in a root
// with insets 4 and 23 gives {14, 33}.
POINT WindowOriginInRootLocked(const Window& window) {
  POINT p{0, 0};
  const Window* w = &window;
  WindowPtr keep;
  while ((w->style & WS_CHILD) && w->parent) {
    WindowPtr parent = FindLocked(w->parent);
    if (!parent) break;
    RECT c = ClientInWindowLocked(*parent);
    p.x += w->rect.left + c.left;
    p.y += w->rect.top + c.top;
    // `keep` holds the reference `w` relies on; replacing it may free the previous window, so `w`
    // is read before this and reset after.
    keep = parent;
    w = keep.get();
  }
  return p;
}

// `whole` takes the frame in, otherwise only the client area counts. The result is cut to each
// ancestor's client area, but siblings lying on top are not taken off.
RECT VisibleInRootLocked(const Window& window, bool whole) {
  POINT origin = WindowOriginInRootLocked(window);
  RECT area =
      whole ? RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top}
            : ClientInWindowLocked(window);
  RECT visible{origin.x + area.left, origin.y + area.top, origin.x + area.right,
               origin.y + area.bottom};
  const Window* w = &window;
  WindowPtr keep;
  while ((w->style & WS_CHILD) && w->parent) {
    WindowPtr parent = FindLocked(w->parent);
    if (!parent) break;
    POINT po = WindowOriginInRootLocked(*parent);
    RECT pc = ClientInWindowLocked(*parent);
    visible.left = std::max(visible.left, po.x + pc.left);
    visible.top = std::max(visible.top, po.y + pc.top);
    visible.right = std::min(visible.right, po.x + pc.right);
    visible.bottom = std::min(visible.bottom, po.y + pc.bottom);
    keep = parent;
    w = keep.get();
  }
  // A window wholly outside an ancestor would come out inverted; it is made empty instead.
  if (visible.right < visible.left) visible.right = visible.left;
  if (visible.bottom < visible.top) visible.bottom = visible.top;
  return visible;
}

// Every window up the chain needs WS_VISIBLE. A child whose parent is gone counts as hidden,
// whereas the geometry functions simply stop there.
bool IsVisibleLocked(const Window& window) {
  const Window* w = &window;
  WindowPtr keep;
  while (true) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!(w->style & WS_CHILD) || !w->parent) return true;
    keep = FindLocked(w->parent);
    if (!keep) return false;
    w = keep.get();
  }
}

// Looks at the window's own flag only; a disabled parent makes no difference here.
bool IsEnabledLocked(const Window& window) { return !(window.style & WS_DISABLED); }

// An exception from the procedure ends here and counts as a result of 0, the same as having no
// procedure, so callers cannot tell these from a real 0.
LRESULT CallProcedure(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  try {
    return proc(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace lumo::ui
