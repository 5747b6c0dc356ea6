/*
 * Saves one window's picture by cutting its rectangle out of the surface that its top-level window
 * owns. Pending painting runs first, on the root's own thread and without the window lock. The
 * surface and rectangle are then taken under that lock, and the pixels are copied under the GDI
 * lock.
 */
#include "platform/ui/window_picture.h"

#include <cairo.h>

#include "platform/ui/gdi_objects.h"
#include "platform/ui/painting.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {

bool SaveWindowPng(HWND window, const std::string& path) {
  WindowPtr w = Find(window);
  if (!w) return false;
  HWND root;
  {
    Lock lock(WindowLock());
    root = HandleOf(RootLocked(w));
  }
  if (!RunOnWindowThread(root, [root] { PaintTree(root); })) return false;
  std::shared_ptr<Surface> surface;
  RECT area;
  {
    Lock lock(WindowLock());
    // Both handles are looked up again, since either window may have gone while the lock was
    // released for painting.
    WindowPtr top = FindLocked(root);
    WindowPtr self = FindLocked(window);
    if (!top || !self || !top->surface) return false;
    surface = top->surface;
    POINT o = WindowOriginInRootLocked(*self);
    area = RECT{o.x, o.y, o.x + (self->rect.right - self->rect.left),
                o.y + (self->rect.bottom - self->rect.top)};
  }
  GdiGuard guard(GdiLock());
  int width = std::max<LONG>(1, area.right - area.left);
  int height = std::max<LONG>(1, area.bottom - area.top);
  Surface picture(width, height);
  if (!picture.ok()) return false;
  surface->Flush();
  picture.Flush();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sx = area.left + x;
      int sy = area.top + y;
      picture.Row(y)[x] = (sx >= 0 && sy >= 0 && sx < surface->width() && sy < surface->height())
                              ? surface->Row(sy)[sx]
                              : 0;
    }
  }
  // Cairo must be told that pixels were written behind its back before it reads the surface again.
  picture.MarkDirty();
  return cairo_surface_write_to_png(picture.cairo(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace lumo::ui
