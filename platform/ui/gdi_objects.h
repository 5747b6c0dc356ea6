// The graphics objects behind HGDIOBJ and HDC handles, and the lock that guards them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/surface.h"

namespace lumo::ui {

struct GdiObject {
  virtual ~GdiObject() = default;
  bool stock = false;
  bool idle = false;  // a released window context kept for the next: no object until then
};

struct Pen : GdiObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Brush : GdiObject {
  COLORREF colour = 0;
  bool hollow = false;
};

struct Font : GdiObject {
  LOGFONTA logfont{};
};

struct Bitmap : GdiObject {
  std::shared_ptr<Surface> surface;
};

struct Palette : GdiObject {
  std::vector<PALETTEENTRY> entries;
};

struct DeviceContext : GdiObject {
  HWND window = nullptr;  // window contexts
  std::shared_ptr<Surface> target;
  POINT origin{0, 0};  // logical (0, 0) in target pixels
  RECT clip{};         // in target pixels
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory contexts
  HGDIOBJ palette = nullptr;
  COLORREF text_colour = 0;
  COLORREF back_colour = 0xFFFFFF;
  int back_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  POINT position{0, 0};
};

std::recursive_mutex& GdiLock();
// Holds the GDI lock. The window lock is never held while it is taken: builds with assertions
// stop at once where a path breaks that order, before it can deadlock on another thread.
class GdiGuard {
 public:
  explicit GdiGuard(std::recursive_mutex& lock);
  GdiGuard(const GdiGuard&) = delete;
  GdiGuard& operator=(const GdiGuard&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> guard_;
};

HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> FindGdi(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(FindGdiObject(handle));
}
inline std::shared_ptr<DeviceContext> FindDc(HDC dc) {
  return FindGdi<DeviceContext>(reinterpret_cast<HGDIOBJ>(dc));
}

// A brush's colour; small brush values are system colours + 1. False for a hollow brush.
bool BrushColour(HBRUSH brush, COLORREF* colour);
// The font a context draws with (its selected one, or the system font).
LOGFONTA FontOf(const DeviceContext& dc);
// The default font of dialogs and controls: 8 point sans serif.
const LOGFONTA& DefaultGuiFont();

// A context on a window's picture: client area or the whole window, clipped to what shows and,
// when given, to a client rectangle.
HDC CreateWindowContext(HWND window, bool whole, const RECT* clipClient);

}  // namespace lumo::ui
