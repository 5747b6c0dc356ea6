// Classes and windows: creation, destruction, links, geometry, state and text.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/threads.h"
#include "platform/ui/controls.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/painting.h"
#include "platform/ui/surface.h"
#include "platform/ui/window_frame.h"

namespace lumo::ui {
namespace {

// Implements window classes and the life of windows: creating, linking, moving, showing and
// destroying them. Shared state such as classes, handles, parent links and the z-order is guarded
// by WindowLock, and functions ending in Locked expect the caller to hold it. Messages are sent
// with the lock released, because a window procedure may call back into these functions. Top-level
// windows have a surface and a place in the z-order and are reported to Backend(); children are
// kept in their parent's list. A procedure may also destroy its window, so creation checks the
// handle again after sending.
int g_next_default_position = 0;

// A group box frames its siblings and would otherwise take clicks meant for the controls inside
// the frame. The mask is needed because button types are numbers in the low bits, not single
// flags.
bool IsGroupBox(const Window& w) {
  return strcasecmp(w.window_class->name.c_str(), WC_BUTTONA) == 0 &&
         (w.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Finds the deepest visible child at a screen point, or null when only the parent is hit. Children
// are tried from last to first because the last one lies on top. A child is entered only if the
// point is inside it, so the parts of a grandchild beyond its parent's edge are not hit.
WindowPtr HitChildLocked(const WindowPtr& parent, POINT screen, bool forInput) {
  for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it) {
    WindowPtr child = FindLocked(*it);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    POINT origin = WindowOriginOnScreenLocked(*child);
    LONG w = child->rect.right - child->rect.left;
    LONG h = child->rect.bottom - child->rect.top;
    if (screen.x < origin.x || screen.y < origin.y || screen.x >= origin.x + w ||
        screen.y >= origin.y + h) {
      continue;
    }
    // For input, a disabled child or a group box is skipped with everything inside it, and the
    // search goes on with the siblings below.
    if (forInput && (IsGroupBox(*child) || (child->style & WS_DISABLED))) continue;
    WindowPtr deeper = HitChildLocked(child, screen, forInput);
    return deeper ? deeper : child;
  }
  return nullptr;
}

void RemoveFromZOrderLocked(HWND handle) {
  auto& z = ZOrderLocked();
  z.erase(std::remove(z.begin(), z.end(), handle), z.end());
}

// Changes the window's rectangle and keeps its picture and the screen in step. Lock held.
void SetRectLocked(Window& w, const RECT& rect) {
  // Has to run while w.rect still holds the old place, since that is the area being uncovered.
  InvalidateCoveredLocked(w);
  bool resized = (rect.right - rect.left) != (w.rect.right - w.rect.left) ||
                 (rect.bottom - rect.top) != (w.rect.bottom - w.rect.top);
  w.rect = rect;
  // Only a window with its own surface needs a new one. The old pixels are copied over so that
  // there is a picture until the repaint.
  if (w.surface && resized) {
    auto surface = std::make_shared<Surface>(rect.right - rect.left, rect.bottom - rect.top);
    surface->CopyFrom(*w.surface);
    w.surface = surface;
  }
  w.frame_dirty = true;
  InvalidateLocked(w, nullptr, true);
  if (!(w.style & WS_CHILD)) Backend().Moved(w);
}

void DestroyTree(HWND handle);

}  // namespace

// The z-order runs from the topmost window down, and the first visible one holding the point
// decides, even if none of its children is hit. The forInput rule applies to children alone, so a
// disabled top-level window is still returned.
WindowPtr HitTestLocked(POINT screen, bool forInput) {
  for (HWND top : ZOrderLocked()) {
    WindowPtr w = FindLocked(top);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (screen.x < w->rect.left || screen.y < w->rect.top || screen.x >= w->rect.right ||
        screen.y >= w->rect.bottom) {
      continue;
    }
    WindowPtr child = HitChildLocked(w, screen, forInput);
    return child ? child : w;
  }
  return nullptr;
}

namespace {

// Sends WM_DESTROY to a parent before its children, so the parent can still read its controls
// while handling it. The child list is copied after that message, since the handler may have
// changed it, and the lock is dropped before the calls.
void SendDestroy(HWND handle) {
  SendMessageA(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock lock(WindowLock());
    if (WindowPtr w = FindLocked(handle)) children = w->children;
  }
  for (HWND child : children) SendDestroy(child);
}

// Works from the children up: a window gets WM_NCDESTROY, then loses its links, its timers and
// finally its handle. CreateWindowExA also calls it directly for a window that refused
// WM_NCCREATE.
void ReleaseTree(HWND handle) {
  std::vector<HWND> children;
  {
    Lock lock(WindowLock());
    if (WindowPtr w = FindLocked(handle)) children = w->children;
  }
  for (HWND child : children) ReleaseTree(child);
  SendMessageA(handle, WM_NCDESTROY, 0, 0);
  Lock lock(WindowLock());
  // Looked up again because the procedure has run in between.
  WindowPtr w = FindLocked(handle);
  if (!w) return;
  w->destroying = true;
  if (WindowPtr parent = (w->style & WS_CHILD) ? FindLocked(w->parent) : nullptr) {
    auto& kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), handle), kids.end());
  }
  // A timer left in the queue would go on naming a window that no longer exists.
  auto& timers = w->queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == handle; }),
               timers.end());
  if (!(w->style & WS_CHILD)) {
    RemoveFromZOrderLocked(handle);
    Backend().Destroyed(*w);
  }
  ReleaseHandleLocked(handle);
}

void DestroyTree(HWND handle) {
  SendDestroy(handle);
  ReleaseTree(handle);
}

}  // namespace
}  // namespace lumo::ui

using namespace lumo::ui;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !*wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbWndExtra > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  EnsureInitialised();
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->window_extra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  Lock lock(WindowLock());
  if (!AddClassLocked(std::move(c))) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Stepped under WindowLock, so two threads registering at once do not get the same atom.
  static ATOM next = 0xC100;
  return next++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  for (const WindowPtr& w : AllWindowsLocked()) {
    // A window of a system class with the same name does not block the removal.
    if (!w->window_class->system && w->window_class->instance == instance &&
        strcasecmp(w->window_class->name.c_str(), className) == 0) {
      return FALSE;  // still in use
    }
  }
  return RemoveClassLocked(className, instance) ? TRUE : FALSE;
}

// Fields the class does not keep come back as 0 or null. The returned lpszClassName is the
// caller's own pointer, valid only as long as that string.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc) {
  if (!className || IS_INTRESOURCE(className) || !wc) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  auto c = FindClassLocked(className, instance);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  *wc = WNDCLASSA{c->style,  c->proc,       0,       c->window_extra, c->instance, c->icon,
                  c->cursor, c->background, nullptr, className};
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
  WindowPtr w = Find(window);
  if (!w || !name || size <= 0) return 0;
  // One byte is kept for the ending zero: the name "BUTTON" with size 5 gives "BUTT" and returns
  // 4.
  int n = std::min<int>(static_cast<int>(w->window_class->name.size()), size - 1);
  memcpy(name, w->window_class->name.data(), static_cast<size_t>(n));
  name[n] = 0;
  return n;
}

// Builds and links the window under the lock, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE and shows it if asked. Failures up to the handle allocation leave no links to undo; a
// refusal by the procedure takes the finished window down again.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  if (!className || IS_INTRESOURCE(className)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  EnsureInitialised();
  auto window = std::make_shared<Window>();
  // Room for the texts windows are given, so a line updated with every frame (a status line)
  // is set in place.
  window->text.reserve(kWindowTextRoom);
  HWND handle = nullptr;
  {
    Lock lock(WindowLock());
    auto c = FindClassLocked(className, instance);
    if (!c) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    WindowPtr parentWindow;
    if (parent) {
      parentWindow = FindLocked(parent);
      if (!parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else if (style & WS_CHILD) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    // A window that is neither child nor popup gets a caption even if none was asked for;
    // TooltipProc takes it off again in WM_CREATE.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // Default places step by 24 pixels and start over after eight: a counter of 2 gives 48, 48 and
    // a counter of 8 gives 0, 0. A y given together with a default x is ignored.
    if (x == CW_USEDEFAULT) {
      x = child ? 0 : 24 * (g_next_default_position % 8);
      y = child ? 0 : x;
      ++g_next_default_position;
    }
    if (width == CW_USEDEFAULT) {
      width = child ? 0 : 480;
      height = child ? 0 : 360;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    window->window_class = c;
    window->proc = c->proc;
    // WS_VISIBLE is held back so that the window stays hidden during creation and ShowWindow at
    // the end finds a change to make.
    window->style = style & ~WS_VISIBLE;
    window->ex_style = exStyle;
    if (child) {
      window->parent = parent;
    } else if (parentWindow) {
      window->owner = HandleOf(RootLocked(parentWindow));
    }
    window->rect = RECT{x, y, x + width, y + height};
    if (windowName && !IS_INTRESOURCE(windowName)) window->text = windowName;
    // For a child the menu argument is its id; for a top-level window it reaches the procedure
    // only through CREATESTRUCTA.
    window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->instance = instance;
    window->extra.assign(static_cast<size_t>(c->window_extra), 0);
    window->queue = CurrentQueueLocked();
    handle = AllocateHandleLocked(window);
    if (!handle) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (child) {
      // Added last, the child lies above its siblings. It gets no surface of its own, unlike a
      // top-level window.
      parentWindow->children.push_back(handle);
    } else {
      window->surface = std::make_shared<Surface>(width, height);
      window->surface->Fill(0xC0C0C0);
      ZOrderLocked().insert(ZOrderLocked().begin(), handle);
      Backend().Created(*window);
    }
  }
  CREATESTRUCTA cs{param,      instance,  menu,
                   parent,     height,    width,
                   y,          x,         static_cast<LONG>(style & ~WS_VISIBLE),
                   windowName, className, exStyle};
  // A refusal here ends with WM_NCDESTROY alone, as WM_CREATE has not been sent yet. A -1 from
  // WM_CREATE goes through DestroyWindow, which sends WM_DESTROY as well.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    ReleaseTree(handle);
    return nullptr;
  }
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // The procedure may have destroyed the window while handling WM_CREATE.
  if (!IsWindow(handle)) return nullptr;
  RECT client;
  GetClientRect(handle, &client);
  SendMessageA(handle, WM_SIZE, 0,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

// The order matters: owned windows go first, then the window is hidden, then focus and capture are
// taken away while the handle still works, and only then is the tree destroyed. Owned windows are
// collected under the lock and destroyed after its release, since destroying them sends messages.
BOOL DestroyWindow(HWND window) {
  WindowPtr w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!IsOwnThread(*w)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::vector<HWND> owned;
  {
    Lock lock(WindowLock());
    for (const WindowPtr& other : AllWindowsLocked()) {
      if (other->owner == window) owned.push_back(other->handle);
    }
  }
  for (HWND o : owned) DestroyWindow(o);
  if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
  HWND nextActive = nullptr;
  {
    Lock lock(WindowLock());
    w->style &= ~WS_VISIBLE;
    if (!(w->style & WS_CHILD) && w->owner && FindLocked(w->owner)) nextActive = w->owner;
  }
  // Read before DestroyTree, after which the handle no longer names a window.
  bool wasActive = GetActiveWindow() == window;
  HWND focus = GetFocus();
  if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
  HWND capture = GetCapture();
  if (capture && (capture == window || IsChild(window, capture))) ReleaseCapture();
  DestroyTree(window);
  if (wasActive) {
    if (nextActive && IsWindowEnabled(nextActive)) {
      SetActiveWindow(nextActive);
    } else {
      SetActiveWindow(nullptr);
    }
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

// Walks up the parent links, so a window nested at any depth counts. A window is not its own
// child, and the walk stops at the first window without WS_CHILD, so owned popups do not count.
BOOL IsChild(HWND parent, HWND window) {
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = FindLocked(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND window) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND window, HWND newParent) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w || !(w->style & WS_CHILD)) return nullptr;
  WindowPtr to = FindLocked(newParent);
  if (!to) return nullptr;
  HWND old = w->parent;
  if (WindowPtr from = FindLocked(old)) {
    // Done before the unlinking, while the child's old place can still be worked out.
    InvalidateCoveredLocked(*w);
    auto& kids = from->children;
    kids.erase(std::remove(kids.begin(), kids.end(), window), kids.end());
  }
  w->parent = newParent;
  // The rectangle is unchanged, so the child keeps its offset within the new parent, and at the
  // end of the list it lies above its new siblings.
  to->children.push_back(window);
  InvalidateLocked(*w, nullptr, true);
  return old;
}

// Siblings are copied from the parent's list or from the z-order, and next and previous are steps
// in that copy. Stepping past either end gives null instead of wrapping round.
HWND GetWindow(HWND window, UINT relation) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  std::vector<HWND> siblings;
  if (w->style & WS_CHILD) {
    if (WindowPtr p = FindLocked(w->parent)) siblings = p->children;
  } else {
    siblings = ZOrderLocked();
  }
  auto it = std::find(siblings.begin(), siblings.end(), window);
  if (siblings.empty() || it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return (it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == siblings.begin()) ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

HWND GetDesktopWindow() { return nullptr; }

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  WindowPtr w = Find(window);
  if (!w) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return w->queue->thread_id;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  EnsureInitialised();
  // This is a snapshot, so a window that one call of proc destroys can still be handed to a later
  // call.
  std::vector<HWND> windows;
  {
    Lock lock(WindowLock());
    for (HWND top : ZOrderLocked()) {
      WindowPtr w = FindLocked(top);
      if (w && !w->destroying && w->queue->thread_id == threadId) windows.push_back(top);
    }
  }
  // Called without the lock: the procedure may do anything with the windows.
  for (HWND window : windows) {
    if (!proc(window, lParam)) return FALSE;
  }
  return windows.empty() ? FALSE : TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  EnsureInitialised();
  Lock lock(WindowLock());
  for (HWND top : ZOrderLocked()) {
    WindowPtr w = FindLocked(top);
    if (!w || w->destroying) continue;
    if (className && strcasecmp(w->window_class->name.c_str(), className) != 0) continue;
    if (windowName && strcasecmp(w->text.c_str(), windowName) != 0) continue;
    return top;
  }
  return nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  WindowPtr w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Lock lock(WindowLock());
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA:
      return w->user_data;
    default:
      break;
  }
  // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8 pass and
  // 9 fails. The sign is tested first because a negative index would wrap in the unsigned sum and
  // could pass, as -4 plus 8 gives 4.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  WindowPtr w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Lock lock(WindowLock());
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // A null procedure is ignored, so the window keeps one to call. The old one is returned so
      // that a replacement can pass messages on to it.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      // Only the bits change here: setting WS_VISIBLE this way sends no WM_SHOWWINDOW and makes no
      // Backend().Shown call, as ShowWindow would.
      w->style = static_cast<DWORD>(value);
      InvalidateFrameLocked(*w);
      InvalidateLocked(*w, nullptr, true);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      InvalidateFrameLocked(*w);
      return old;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      break;
  }
  // GWLP_HINSTANCE and GWLP_HWNDPARENT have no case above and, being negative, fail here.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  memcpy(&old, w->extra.data() + index, sizeof old);
  memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLongA(HWND window, int index) {
  return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  // Styles pass through DWORD so that bit 31, which is WS_POPUP, is not spread over the upper half
  // of a wider LONG_PTR.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    return static_cast<LONG>(
        SetWindowLongPtrA(window, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  }
  return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return FALSE;
  // A child's rectangle is relative to its parent, so only the size is taken from it and the place
  // comes from the screen origin.
  POINT o = WindowOriginOnScreenLocked(*w);
  *rect =
      RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return FALSE;
  *rect = ClientRectLocked(*w);
  return TRUE;
}

namespace {

// Moves the point by the window's client origin on the screen, forwards (+1) or back (-1).
BOOL ShiftByClientOrigin(HWND window, LPPOINT point, int direction) {
  if (!point) return FALSE;
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  if (!w) return FALSE;
  POINT o = ClientOriginOnScreenLocked(*w);
  point->x += direction * o.x;
  point->y += direction * o.y;
  return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND window, LPPOINT point) { return ShiftByClientOrigin(window, point, 1); }

BOOL ScreenToClient(HWND window, LPPOINT point) { return ShiftByClientOrigin(window, point, -1); }

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  if (!points && count) return 0;
  EnsureInitialised();
  Lock lock(WindowLock());
  POINT a{0, 0};
  POINT b{0, 0};
  if (from) {
    WindowPtr w = FindLocked(from);
    if (!w) return 0;
    a = ClientOriginOnScreenLocked(*w);
  }
  if (to) {
    WindowPtr w = FindLocked(to);
    if (!w) return 0;
    b = ClientOriginOnScreenLocked(*w);
  }
  // Both origins are on the screen, so their difference is the shift: from (100, 50) to (30, 20)
  // it is (70, 30), and the point (5, 5) becomes (75, 35).
  LONG dx = a.x - b.x;
  LONG dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  FrameInsets in = FrameInsetsFor(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

// Works out the new rectangle under the lock and sends messages after releasing it. The move is
// applied first and keeps the size; the resize then keeps the new top left corner. WM_SIZE and
// WM_MOVE go out only when the size or place really differs.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowPtr w = Find(window);
  if (!w) return FALSE;
  bool moved = false;
  bool sized = false;
  RECT client{};
  {
    Lock lock(WindowLock());
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      moved = r.left != x || r.top != y;
      r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      cx = std::max(cx, 0);
      cy = std::max(cy, 0);
      sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    // SWP_FRAMECHANGED gets here even with an unchanged rectangle, to have the frame and contents
    // drawn again.
    if (moved || sized || (flags & SWP_FRAMECHANGED)) SetRectLocked(*w, r);
    // Only top-level windows change their z-order, and only to the front. HWND_TOPMOST is treated
    // like HWND_TOP, so a window raised later covers this one.
    if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD) &&
        (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)) {
      RemoveFromZOrderLocked(window);
      ZOrderLocked().insert(ZOrderLocked().begin(), window);
      Backend().Raised(*w);
    }
    client = ClientRectLocked(*w);
    x = w->rect.left;
    y = w->rect.top;
  }
  if (sized) {
    SendMessageA(window, WM_SIZE, 0,
                 MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  }
  if (moved)
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the earlier visibility. WM_SHOWWINDOW goes out before the style bit changes and with the
// lock released; the bit, the repaint and the Backend() call follow under the lock, and focus and
// activation come last.
BOOL ShowWindow(HWND window, int command) {
  WindowPtr w = Find(window);
  if (!w) return FALSE;
  bool wasVisible;
  bool child;
  HWND parent;
  HWND owner;
  {
    // Other threads show and hide windows too (a timer thread's countdown).
    Lock lock(WindowLock());
    wasVisible = (w->style & WS_VISIBLE) != 0;
    child = (w->style & WS_CHILD) != 0;
    parent = w->parent;
    owner = w->owner;
  }
  bool show = command != SW_HIDE;
  // Already in the state asked for: no message and no repaint, though SW_SHOW on a visible
  // top-level window still activates it.
  if (show == wasVisible) {
    if (show && !child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
      SetActiveWindow(window);
    }
    return wasVisible ? TRUE : FALSE;
  }
  SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  {
    Lock lock(WindowLock());
    if (show) {
      w->style |= WS_VISIBLE;
      w->frame_dirty = true;
      InvalidateLocked(*w, nullptr, true);
    } else {
      InvalidateCoveredLocked(*w);
      w->style &= ~WS_VISIBLE;
    }
    if (!(w->style & WS_CHILD)) Backend().Shown(*w, show);
  }
  if (!show) {
    HWND focus = GetFocus();
    // Focus inside a hidden child goes to the child's parent. For a top-level window it is
    // dropped, and activation passes to the owner if this window was active.
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(child ? parent : nullptr);
    if (GetActiveWindow() == window) SetActiveWindow(owner);
  } else if (!child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
             command != SW_SHOWMINNOACTIVE) {
    SetActiveWindow(window);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  return (w && IsVisibleLocked(*w)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  WindowPtr w = Find(window);
  if (!w) return FALSE;
  bool wasDisabled;
  {
    Lock lock(WindowLock());
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state, so no repaint and no WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    InvalidateLocked(*w, nullptr, true);
  }
  if (!enable) {
    HWND focus = GetFocus();
    // Focus and capture are taken away because they would go on directing input to the disabled
    // window.
    if (focus == window) SetFocus(nullptr);
    if (GetCapture() == window) ReleaseCapture();
  }
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  return (w && IsEnabledLocked(*w)) ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT point) {
  EnsureInitialised();
  Lock lock(WindowLock());
  return HandleOf(HitTestLocked(point, true));
}

// Looks at direct children only, from the top one down. A point outside the client area gives
// null, and one that hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr p = FindLocked(parent);
  if (!p) return nullptr;
  RECT client = ClientRectLocked(*p);
  if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) {
    return nullptr;
  }
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
    WindowPtr c = FindLocked(*it);
    if (c && point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top &&
        point.y < c->rect.bottom) {
      return c->handle;
    }
  }
  return parent;
}

// The text travels as WM_SETTEXT so that a control can react in its own procedure. Null is passed
// on as an empty text.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  // Leaves the caller an empty string when the window is gone or its procedure writes nothing.
  text[0] = 0;
  if (!IsWindow(window)) return 0;
  return static_cast<int>(
      SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND window) {
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL BringWindowToTop(HWND window) {
  // The flags make the four zeros count for nothing, so the call only raises the window and does
  // not activate it.
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
