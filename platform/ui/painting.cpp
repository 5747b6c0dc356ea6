// Invalidation, validation and the paint cycle.
#include "platform/ui/painting.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/gdi_objects.h"
#include "platform/ui/window_frame.h"

namespace lumo::ui {
namespace {

// Tracks what each window must repaint and turns it into WM_PAINT and frame drawing. Invalidation
// clips to the client area, grows one bounding rectangle per window and passes the area down to
// visible children. WM_PAINT then comes from the message queue, or is sent directly by PaintTree
// and UpdateWindow; BeginPaint takes the rectangle and clears it. The frame has its own dirty
// flag, drawn separately from the client area. The window lock guards this state and is released
// before messages are sent or frames drawn.
void UniteUpdate(Window& w, const RECT& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!w.has_update) {
    w.update = r;
    w.has_update = true;
  } else {
    // Keeps the bounding box: {0,0,10,10} joined with {50,50,60,60} becomes {0,0,60,60}, so the
    // space between is repainted too.
    w.update.left = std::min(w.update.left, r.left);
    w.update.top = std::min(w.update.top, r.top);
    w.update.right = std::max(w.update.right, r.right);
    w.update.bottom = std::max(w.update.bottom, r.bottom);
  }
}

bool DrawFrameIfDirty(HWND window) {
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w || !w->frame_dirty) return false;
  // Cleared before drawing, so a request made meanwhile stays pending.
  w->frame_dirty = false;
  bool active = false;
  if (!(w->style & WS_CHILD)) {
    HWND activeWindow = nullptr;
    lock.unlock();
    activeWindow = GetActiveWindow();
    lock.lock();
    active = activeWindow == window;
  }
  if (!IsVisibleLocked(*w)) return true;
  // Copies what the drawing needs while locked, so DrawFrame can run without the lock.
  const FrameLook look = FrameLookLocked(*w, active);
  lock.unlock();
  DrawFrame(look);
  return true;
}

}  // namespace

void InvalidateLocked(Window& window, const RECT* clientRect, bool erase) {
  RECT client = ClientRectLocked(window);
  RECT r = client;
  if (clientRect) {
    r.left = std::max(client.left, clientRect->left);
    r.top = std::max(client.top, clientRect->top);
    r.right = std::min(client.right, clientRect->right);
    r.bottom = std::min(client.bottom, clientRect->bottom);
  }
  // An area wholly outside the client changes nothing and wakes nobody.
  if (r.left >= r.right || r.top >= r.bottom) return;
  UniteUpdate(window, r);
  window.erase = window.erase || erase;
  // The parent paints over its children, so they repaint after it.
  for (HWND h : window.children) {
    WindowPtr child = FindLocked(h);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    RECT c = ClientInWindowLocked(*child);
    // Moves the area into the child's client coordinates. With the child at 30 and its client area
    // 2 pixels inside its frame, a left edge of 40 becomes 8.
    RECT inChild{r.left - child->rect.left - c.left, r.top - child->rect.top - c.top,
                 r.right - child->rect.left - c.left, r.bottom - child->rect.top - c.top};
    // The child's window starts at -c.left in its client coordinates, so an area that touches only
    // its left or top frame still marks the frame dirty.
    if (inChild.right <= -c.left || inChild.bottom <= -c.top) continue;
    child->frame_dirty = true;
    // Erase is forced, because the parent's painting has overwritten the child's background.
    InvalidateLocked(*child, &inChild, true);
  }
  WakeLocked(*window.queue);
}

// Uses the child's rectangle as an area of the parent's client, so the parent repaints what was
// beneath it.
void InvalidateCoveredLocked(const Window& window) {
  if (!(window.style & WS_CHILD)) return;
  WindowPtr parent = FindLocked(window.parent);
  if (parent) InvalidateLocked(*parent, &window.rect, true);
}

void InvalidateFrameLocked(Window& window) {
  window.frame_dirty = true;
  // An empty rectangle would be ignored, so one pixel is used to make the queue produce a
  // WM_PAINT; BeginPaint then draws the frame.
  UniteUpdate(window, RECT{0, 0, 1, 1});
  WakeLocked(*window.queue);
}

void PaintTree(HWND root) {
  // Bounded: a procedure that keeps invalidating itself must not hold the caller for ever.
  for (int round = 0; round < 10000; ++round) {
    HWND next = nullptr;
    {
      Lock lock(WindowLock());
      WindowPtr r = FindLocked(root);
      if (!r) return;
      // Kept from one paint to the next: painting a tree allocates nothing once it has run.
      thread_local std::vector<WindowPtr> stack;
      stack.clear();
      stack.push_back(r);
      // Finds the first visible window that needs work, parents before children. The search
      // restarts from the root after each paint, since a procedure may change the tree. A hidden
      // window hides its whole subtree from the search.
      while (!stack.empty() && !next) {
        WindowPtr w = stack.back();
        stack.pop_back();
        if (!IsVisibleLocked(*w)) continue;
        if (w->has_update || w->frame_dirty) {
          next = w->handle;
          break;
        }
        // Pushed in reverse, so the first child is popped first.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
          if (WindowPtr c = FindLocked(*it)) stack.push_back(c);
        }
      }
      // The stack outlives the call, so leftover pointers would keep destroyed windows in memory.
      stack.clear();
    }
    if (!next) return;
    bool hadUpdate;
    {
      Lock lock(WindowLock());
      WindowPtr w = FindLocked(next);
      hadUpdate = w && w->has_update;
    }
    if (hadUpdate) {
      SendMessageA(next, WM_PAINT, 0, 0);
      Lock lock(WindowLock());
      // Cleared even if the procedure never called BeginPaint; otherwise the search would find the
      // same window again.
      if (WindowPtr w = FindLocked(next)) w->has_update = false;
    }
    DrawFrameIfDirty(next);
  }
}

}  // namespace lumo::ui

using namespace lumo::ui;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) {
    // A null window repaints every window.
    if (window) return FALSE;
    for (const WindowPtr& each : AllWindowsLocked()) {
      // Only top-level windows are named here; their visible children are reached by the
      // recursion.
      if (!(each->style & WS_CHILD)) {
        each->frame_dirty = true;
        InvalidateLocked(*each, nullptr, erase != FALSE);
      }
    }
    return TRUE;
  }
  InvalidateLocked(*w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return FALSE;
  if (!rect) {
    w->has_update = false;
    w->erase = false;
    return TRUE;
  }
  if (!w->has_update) return TRUE;
  RECT& u = w->update;
  // One rectangle is kept: a validated band along an edge shrinks it, and a rectangle that
  // covers it clears it.
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
      w->has_update = false;
      w->erase = false;
    } else if (rect->top <= u.top && rect->bottom > u.top) {
      u.top = rect->bottom;
    } else if (rect->bottom >= u.bottom && rect->top < u.bottom) {
      u.bottom = rect->top;
    }
  } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left) {
      u.left = rect->right;
    } else if (rect->right >= u.right && rect->left < u.right) {
      u.right = rect->left;
    }
  }
  if (u.left >= u.right || u.top >= u.bottom) w->has_update = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return FALSE;
  // Reports the pending area without clearing it, unlike BeginPaint.
  if (rect) *rect = w->has_update ? w->update : RECT{0, 0, 0, 0};
  return w->has_update ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  WindowPtr w = Find(window);
  if (!w) return FALSE;
  bool pending;
  {
    Lock lock(WindowLock());
    pending = w->has_update;
  }
  if (pending) {
    SendMessageA(window, WM_PAINT, 0, 0);
    Lock lock(WindowLock());
    // The pointer taken above keeps the object alive, so this write is valid even if the procedure
    // destroyed the window.
    w->has_update = false;
  }
  DrawFrameIfDirty(window);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  memset(paint, 0, sizeof *paint);
  DrawFrameIfDirty(window);
  RECT area;
  bool erase;
  {
    Lock lock(WindowLock());
    WindowPtr w = FindLocked(window);
    if (!w) return nullptr;
    // With nothing pending the area is empty, and no erase message is sent.
    area = w->has_update ? w->update : RECT{0, 0, 0, 0};
    erase = w->erase;
    w->has_update = false;
    w->erase = false;
  }
  HDC dc = CreateWindowContext(window, false, &area);
  if (!dc) return nullptr;
  paint->hdc = dc;
  paint->rcPaint = area;
  // Set only when an erase was asked for and the window did not do it.
  if (erase && area.right > area.left) {
    // A zero answer to WM_ERASEBKGND sets fErase, which leaves the background to the painter.
    paint->fErase =
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(window, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!window) return nullptr;
  return CreateWindowContext(window, false, nullptr);
}

HDC GetWindowDC(HWND window) {
  if (!window) return nullptr;
  return CreateWindowContext(window, true, nullptr);
}
