// The X11 display: every top-level window is an X window showing the window's picture, and the
// pointer and keyboard arrive through the same simulated input a test uses.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/ui/display_backend.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/surface.h"

namespace lumo::ui {
namespace {

// Maps an X keysym to a virtual key, or 0 for a key that Handle then drops. Letters and digits use
// their upper-case ASCII codes as virtual keys, so XK_c gives 'A' + 2 = 'C', the same as XK_C.
int VirtualKeyOf(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  switch (sym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_space:
      return VK_SPACE;
    case XK_Left:
      return VK_LEFT;
    case XK_Right:
      return VK_RIGHT;
    case XK_Up:
      return VK_UP;
    case XK_Down:
      return VK_DOWN;
    case XK_Prior:
      return VK_PRIOR;
    case XK_Next:
      return VK_NEXT;
    case XK_Home:
      return VK_HOME;
    case XK_End:
      return VK_END;
    case XK_Delete:
      return VK_DELETE;
    case XK_F4:
      return VK_F4;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_KP_Subtract:
      return VK_SUBTRACT;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
      return VK_MENU;
    default:
      return 0;
  }
}

// Window threads call the overrides while one event thread reads the same connection. A window is
// tied to its X window both ways: w.native holds the X id, and windows_ leads from that id back to
// the handle. The overrides that change windows_ take no lock themselves, so their caller must
// hold the window lock.
class X11Display : public DisplayBackend {
 public:
  explicit X11Display(Display* display) : display_(display) {
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    motif_hints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    gc_ = DefaultGC(display_, screen_);
    // Without a pipe the loop still works: it polls the connection alone and notices stop_ at its
    // timeout.
    if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    // Started last, in the constructor body, because the loop uses the display, the atoms, the
    // pipe and windows_ at once.
    events_ = std::thread([this] { EventLoop(); });
  }

  // The thread must be joined before the connection it reads is closed. Don't destroy the display
  // with the window lock held: the thread may be waiting for that lock in Handle, and the join
  // would never return.
  ~X11Display() override {
    stop_ = true;
    if (wake_[1] >= 0 && write(wake_[1], "x", 1) < 0) {
      // The loop still ends at its next poll timeout.
    }
    if (events_.joinable()) events_.join();
    XCloseDisplay(display_);
  }

  void Created(Window& w) override {
    XSetWindowAttributes attributes{};
    // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with only WS_BORDER
    // still counts as plain. Plain popups, such as menus, bypass the window manager through
    // override_redirect.
    bool plainPopup = (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION;
    attributes.override_redirect = plainPopup ? True : False;
    attributes.background_pixel = 0xC0C0C0;
    // X refuses a window of zero width or height, so an empty rect becomes 1 by 1.
    int width = std::max<LONG>(1, w.rect.right - w.rect.left);
    int height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
    ::Window x =
        XCreateWindow(display_, root_, w.rect.left, w.rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(display_, x,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    // With this protocol set, the window manager's close command arrives as a ClientMessage, which
    // Handle turns into SC_CLOSE, instead of cutting the connection.
    XSetWMProtocols(display_, x, &delete_window_, 1);
    // The window draws its own classic frame, so the window manager draws none.
    long hints[5] = {2, 0, 0, 0, 0};
    // Xlib takes format 32 properties as an array of long, even where long has 64 bits, so hints
    // must not become an array of 32-bit integers.
    XChangeProperty(display_, x, motif_hints_, motif_hints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XStoreName(display_, x, w.text.c_str());
    XSizeHints size{};
    // The position flags ask the window manager to keep the given position rather than choose one.
    size.flags = PPosition | USPosition;
    size.x = w.rect.left;
    size.y = w.rect.top;
    XSetWMNormalHints(display_, x, &size);
    w.native = x;
    windows_[x] = w.handle;
    XFlush(display_);
  }

  void Destroyed(Window& w) override {
    if (!w.native) return;
    windows_.erase(w.native);
    XDestroyWindow(display_, w.native);
    // A zero native turns later Shown, Moved and Raised calls into no-ops.
    w.native = 0;
    XFlush(display_);
  }

  void Shown(Window& w, bool visible) override {
    if (!w.native) return;
    if (visible) {
      XMapRaised(display_, w.native);
      // A window manager may place a window as it is mapped, so the recorded position is asked for
      // again afterwards.
      XMoveWindow(display_, w.native, w.rect.left, w.rect.top);
    } else {
      XUnmapWindow(display_, w.native);
    }
    // Shown means on the screen, as on the platform: the server handles other clients' requests
    // in an order of its own, so a click another program sends next could miss a window that
    // was merely flushed.
    XSync(display_, False);
  }

  void Moved(Window& w) override {
    if (!w.native) return;
    XMoveResizeWindow(display_, w.native, w.rect.left, w.rect.top,
                      static_cast<unsigned>(std::max<LONG>(1, w.rect.right - w.rect.left)),
                      static_cast<unsigned>(std::max<LONG>(1, w.rect.bottom - w.rect.top)));
    XFlush(display_);
  }

  void Raised(Window& w) override {
    if (!w.native) return;
    XRaiseWindow(display_, w.native);
    XFlush(display_);
  }

  // Puts the surface's pixels on the X window. The GDI lock is held throughout, so drawing that
  // takes it cannot change the rows while they are being sent.
  void Present(uintptr_t native, Surface& s) override {
    if (!s.ok()) return;
    GdiGuard guard(GdiLock());
    s.Flush();
    // The image wraps the surface's rows without copying them, so the stride must be cairo's own
    // and not one worked out from the width.
    XImage* image = XCreateImage(
        display_, DefaultVisual(display_, screen_), 24, ZPixmap, 0,
        reinterpret_cast<char*>(s.Row(0)), static_cast<unsigned>(s.width()),
        static_cast<unsigned>(s.height()), 32, cairo_image_surface_get_stride(s.cairo()));
    if (!image) return;
    XPutImage(display_, native, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(s.width()),
              static_cast<unsigned>(s.height()));
    // XDestroyImage would otherwise free the pixel memory along with the image.
    image->data = nullptr;  // the surface keeps its pixels
    XDestroyImage(image);
    XFlush(display_);
  }

  bool ScreenSize(int* width, int* height) override {
    *width = DisplayWidth(display_, screen_);
    *height = DisplayHeight(display_, screen_);
    return true;
  }

 private:
  // Screen coordinates as our windows know them: the window's own origin plus the event's.
  bool ToScreen(::Window x, int ex, int ey, POINT* out) {
    // The origin comes from the window's record and not from the server, so the point agrees with
    // hit testing on those records. With a window at 200, 100, an event at 15, 30 gives 215, 130.
    // The lock ends with this call, so the caller simulates input without holding it.
    Lock lock(WindowLock());
    auto it = windows_.find(x);
    if (it == windows_.end()) return false;
    WindowPtr w = FindLocked(it->second);
    if (!w) return false;
    *out = POINT{w->rect.left + ex, w->rect.top + ey};
    return true;
  }

  // Runs on the event thread. Each branch holds the window lock only for looking up or marking a
  // window, and input and posted messages go out after it is released.
  void Handle(XEvent& e) {
    POINT p;
    switch (e.type) {
      case Expose:
        // The count tells how many Expose events are still to follow, so only the last of a series
        // marks the window and wakes its thread.
        if (e.xexpose.count == 0) {
          Lock lock(WindowLock());
          auto it = windows_.find(e.xexpose.window);
          if (it == windows_.end()) break;
          if (WindowPtr w = FindLocked(it->second)) {
            w->needs_present = true;
            WakeLocked(*w->queue);
          }
        }
        break;
      case MotionNotify:
        if (ToScreen(e.xmotion.window, e.xmotion.x, e.xmotion.y, &p)) SimulateMouseMove(p.x, p.y);
        break;
      case ButtonPress:
      case ButtonRelease:
        if ((e.xbutton.button == Button1 || e.xbutton.button == Button3) &&
            ToScreen(e.xbutton.window, e.xbutton.x, e.xbutton.y, &p)) {
          // The pointer is moved first so that the button acts at the event's own position, even
          // if no motion event came before it. Buttons other than left and right, wheel steps
          // included, are ignored.
          SimulateMouseMove(p.x, p.y);
          SimulateMouseButton(
              e.xbutton.button == Button1 ? MouseButton::kLeft : MouseButton::kRight,
              e.type == ButtonPress);
        }
        break;
      case KeyPress:
      case KeyRelease: {
        // Index 0 asks for the unshifted keysym, so the result names the key and not the
        // character: Shift with the 1 key still gives '1'.
        int vk = VirtualKeyOf(XLookupKeysym(&e.xkey, 0));
        if (vk) SimulateKey(vk, e.type == KeyPress);
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == delete_window_) {
          HWND target = nullptr;
          {
            Lock lock(WindowLock());
            auto it = windows_.find(e.xclient.window);
            if (it != windows_.end()) target = it->second;
          }
          // Closing is only requested here; the X window stays until Destroyed is called for it.
          if (target) PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
      default:
        break;
    }
  }

  void EventLoop() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stop_) {
      // XPending also reads from the connection, so the queue is emptied before polling: events
      // already read by Xlib would not make the socket readable.
      while (!stop_ && XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
      }
      // The 100 ms limit also covers events that another thread's Xlib call, such as XSync, moved
      // into the queue while this thread slept.
      poll(fds, wake_[0] >= 0 ? 2 : 1, 100);
    }
  }

  Display* display_;
  int screen_ = 0;
  ::Window root_ = 0;
  Atom delete_window_ = 0;
  Atom motif_hints_ = 0;
  GC gc_{};
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread events_;
  std::map<::Window, HWND> windows_;  // guarded by the window lock
};

}  // namespace

std::unique_ptr<DisplayBackend> OpenX11Display() {
  // XInitThreads has to precede the other Xlib calls, because window threads and the event thread
  // share the connection.
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  // With no X server to reach, the caller gets null; otherwise the returned object owns the
  // connection and closes it.
  if (!display) return nullptr;
  return std::make_unique<X11Display>(display);
}

}  // namespace lumo::ui
