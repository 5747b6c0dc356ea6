// Graphics objects and contexts, their attributes, and the plain drawing calls.
#include "platform/ui/gdi_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/last_error.h"
#include "platform/ui/raster.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {
namespace {

// Keeps pens, brushes, fonts, bitmaps, palettes and contexts in one table keyed by integer
// handles, and implements the calls that create, select, delete and draw with them. A drawing call
// takes the GDI lock, resolves its HDC through FindDc, reads the attributes from the DeviceContext
// and leaves the pixel work to the raster functions. A context stores handles, not pointers, for
// its selected objects, so these are looked up again at use and may have gone by then. EnsureStock
// must have run before a context is reset, because the defaults come from the stock handles.
// Released window contexts stay in the table, marked idle, until they are handed out again.
struct ObjectTable {
  std::map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  uintptr_t next = 0x10000;  // above the system colour brush values
  // Indexed by the stock object constants. Slots that EnsureStock does not fill stay null.
  HGDIOBJ stock[18] = {};
  // The 1 x 1 bitmap a new memory context starts with, held by type so that its surface can be
  // reached without a lookup.
  std::shared_ptr<Bitmap> default_bitmap;
  HGDIOBJ default_bitmap_handle = nullptr;
  // Released window contexts, handed out again by the next GetDC or BeginPaint so that a paint
  // cycle allocates nothing once it has run.
  std::vector<HGDIOBJ> idle_window_contexts;
};

// Window contexts kept for reuse; more released at once than this are deleted.
constexpr size_t kIdleWindowContexts = 16;

ObjectTable& Table() {
  // Allocated and never freed, so handles still resolve while static destructors run at exit.
  static auto* table = new ObjectTable;
  return *table;
}

std::shared_ptr<GdiObject> MakeStockBrush(COLORREF colour, bool hollow) {
  auto b = std::make_shared<Brush>();
  b->colour = colour;
  b->hollow = hollow;
  b->stock = true;
  return b;
}

std::shared_ptr<GdiObject> MakeStockPen(COLORREF colour, int style) {
  auto p = std::make_shared<Pen>();
  p->colour = colour;
  p->style = style;
  p->stock = true;
  return p;
}

std::shared_ptr<GdiObject> MakeStockFont(const LOGFONTA& logfont) {
  auto f = std::make_shared<Font>();
  f->logfont = logfont;
  f->stock = true;
  return f;
}

void EnsureStock() {
  ObjectTable& t = Table();
  // WHITE_BRUSH is the first slot filled, so it doubles as the "already made" flag. The caller
  // must hold the GDI lock, or another thread could see the flag set and the other slots still
  // null.
  if (t.stock[WHITE_BRUSH]) return;
  // Inserts by hand instead of through AddGdiObject, which calls EnsureStock itself and would
  // recurse without end while the flag slot is still null.
  auto add = [&](int which, std::shared_ptr<GdiObject> o) {
    uintptr_t h = t.next;
    t.next += 4;
    t.objects[h] = std::move(o);
    t.stock[which] = reinterpret_cast<HGDIOBJ>(h);
  };
  add(WHITE_BRUSH, MakeStockBrush(RGB(255, 255, 255), false));
  add(LTGRAY_BRUSH, MakeStockBrush(RGB(192, 192, 192), false));
  add(GRAY_BRUSH, MakeStockBrush(RGB(128, 128, 128), false));
  add(DKGRAY_BRUSH, MakeStockBrush(RGB(64, 64, 64), false));
  add(BLACK_BRUSH, MakeStockBrush(RGB(0, 0, 0), false));
  // Hollow makes BrushColour return false, so the colour given here is never painted.
  add(NULL_BRUSH, MakeStockBrush(0, true));
  add(WHITE_PEN, MakeStockPen(RGB(255, 255, 255), PS_SOLID));
  add(BLACK_PEN, MakeStockPen(RGB(0, 0, 0), PS_SOLID));
  add(NULL_PEN, MakeStockPen(0, PS_NULL));
  add(ANSI_VAR_FONT, MakeStockFont(DefaultGuiFont()));
  LOGFONTA system = DefaultGuiFont();
  // The system font is the default GUI face made bold. Its height is positive, which in a LOGFONT
  // means the cell height, where the default font's negative one means the character height.
  system.lfWeight = FW_BOLD;
  system.lfHeight = 16;
  add(SYSTEM_FONT, MakeStockFont(system));
  auto palette = std::make_shared<Palette>();
  palette->stock = true;
  add(DEFAULT_PALETTE, palette);
  add(DEFAULT_GUI_FONT, MakeStockFont(DefaultGuiFont()));
  // This bitmap has no stock index, so it bypasses `add` and its handle is kept in a field of its
  // own. The stock flag stops DeleteObject from removing it while memory contexts name it.
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->surface = std::make_shared<Surface>(1, 1);
  bitmap->stock = true;
  t.default_bitmap = bitmap;
  uintptr_t h = t.next;
  t.next += 4;
  t.objects[h] = bitmap;
  t.default_bitmap_handle = reinterpret_cast<HGDIOBJ>(h);
}

// Every attribute as a new context has it.
void ResetContext(DeviceContext& dc) {
  const ObjectTable& t = Table();
  // Makes the handle visible to FindGdiObject again; ReleaseDC therefore has to set the flag after
  // calling this function.
  dc.idle = false;
  dc.window = nullptr;
  dc.target.reset();
  dc.origin = POINT{0, 0};
  dc.clip = RECT{};
  dc.pen = t.stock[BLACK_PEN];
  dc.brush = t.stock[WHITE_BRUSH];
  dc.font = t.stock[SYSTEM_FONT];
  // Window contexts keep this null. CreateCompatibleDC puts the default bitmap in afterwards.
  dc.bitmap = nullptr;
  dc.palette = t.stock[DEFAULT_PALETTE];
  dc.text_colour = 0;
  dc.back_colour = 0xFFFFFF;
  dc.back_mode = OPAQUE;
  dc.rop2 = R2_COPYPEN;
  dc.stretch_mode = BLACKONWHITE;
  dc.position = POINT{0, 0};
}

// The context is not in the table yet; the caller finishes it and then registers it with
// AddGdiObject.
std::shared_ptr<DeviceContext> NewContext() {
  EnsureStock();
  auto dc = std::make_shared<DeviceContext>();
  ResetContext(*dc);
  return dc;
}

// A window context: a released one again when there is one.
HDC ReuseOrAddWindowContext(const std::shared_ptr<Surface>& target, HWND window, POINT origin,
                            RECT clip) {
  EnsureStock();
  ObjectTable& t = Table();
  auto aim = [&](DeviceContext& dc) {
    dc.window = window;
    dc.target = target;
    dc.origin = origin;
    dc.clip = clip;
  };
  while (!t.idle_window_contexts.empty()) {
    // Takes the context released last. The handle leaves the list before it is checked, so a stale
    // one is dropped and the loop goes on to the next.
    HGDIOBJ handle = t.idle_window_contexts.back();
    t.idle_window_contexts.pop_back();
    // Searches the map directly, because FindGdiObject reports idle contexts as missing.
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) continue;
    // The cast needs no check: only ReleaseDC fills this list, with handles that FindDc has
    // resolved to a DeviceContext.
    auto& dc = static_cast<DeviceContext&>(*it->second);
    ResetContext(dc);
    aim(dc);
    return reinterpret_cast<HDC>(handle);
  }
  auto dc = NewContext();
  aim(*dc);
  return reinterpret_cast<HDC>(AddGdiObject(dc));
}

// Resolves the selected pen to a pixel value and a width. If the pen has been deleted since it was
// selected, `draw` is false, just as for a PS_NULL pen, and the width is 1.
uint32_t PenPixel(const DeviceContext& dc, bool* draw, int* width) {
  auto pen = FindGdi<Pen>(dc.pen);
  *draw = pen && pen->style != PS_NULL;
  *width = pen ? pen->width : 1;
  return pen ? PixelOf(pen->colour) : 0;
}

}  // namespace

// Recursive because public calls hold it while they use FindDc, BrushColour or AddGdiObject, which
// take it again.
std::recursive_mutex& GdiLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

namespace {

// Hands the mutex straight back, so the check can sit in the initialiser of GdiGuard's lock_guard
// and run before the mutex is acquired. A check after that could already be stuck in the deadlock
// it is meant to report.
std::recursive_mutex& InLockOrder(std::recursive_mutex& lock) {
#ifndef NDEBUG
  if (WindowLockHeldHere()) {
    std::fputs("lumo-ui: the GDI lock taken with the window lock held\n", stderr);
    std::abort();
  }
#endif
  return lock;
}

}  // namespace

GdiGuard::GdiGuard(std::recursive_mutex& lock) : guard_(InLockOrder(lock)) {}

// Handles rise by 4 from 0x10000 and are not reused after an erase, so an old handle does not come
// to name a newer object. The table shares ownership until the handle is erased.
HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object) {
  GdiGuard guard(GdiLock());
  EnsureStock();
  ObjectTable& t = Table();
  uintptr_t h = t.next;
  t.next += 4;
  t.objects[h] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(h);
}

// Returns a shared pointer, so the object outlives an erase for as long as the caller holds it. An
// idle context counts as missing, which makes a released HDC fail in the calls that look it up
// here.
std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ handle) {
  GdiGuard guard(GdiLock());
  EnsureStock();
  auto it = Table().objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().objects.end() || it->second->idle) return nullptr;
  return it->second;
}

bool BrushColour(HBRUSH brush, COLORREF* colour) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  // System colour brushes are the colour index plus one, so value 6 means GetSysColor(5). Table
  // handles start at 0x10000 and cannot fall into this range.
  if (value > 0 && value <= 31) {
    *colour = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto b = FindGdi<Brush>(brush);
  // An unknown or hollow brush leaves `*colour` unwritten; callers must test the result before
  // they use it.
  if (!b || b->hollow) return false;
  *colour = b->colour;
  return true;
}

const LOGFONTA& DefaultGuiFont() {
  static const LOGFONTA font = [] {
    LOGFONTA f{};
    // A negative height is the character height in pixels: 11 pixels at the 96 dpi that
    // GetDeviceCaps reports are 11 * 72 / 96 = 8.25 points.
    f.lfHeight = -11;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    strcpy(f.lfFaceName, "MS Sans Serif");
    return f;
  }();
  return font;
}

// Returns a copy, and falls back to DefaultGuiFont when the selected handle no longer names a
// font.
LOGFONTA FontOf(const DeviceContext& dc) {
  if (auto f = FindGdi<Font>(dc.font)) return f->logfont;
  return DefaultGuiFont();
}

// Works in two stages: the geometry is read under the window lock, then the context is made under
// the GDI lock. Coordinates are converted from the window to its root, since the root owns the
// surface that is drawn on.
HDC CreateWindowContext(HWND window, bool whole, const RECT* clipClient) {
  std::shared_ptr<Surface> target;
  POINT origin{};
  RECT clip{};
  {
    EnsureInitialised();
    Lock lock(WindowLock());
    WindowPtr w = FindLocked(window);
    if (!w) return nullptr;
    WindowPtr root = RootLocked(w);
    if (!root || !root->surface) return nullptr;
    // Sharing ownership keeps the surface alive once the window lock is gone, even if the root
    // gets another one.
    target = root->surface;
    POINT wo = WindowOriginInRootLocked(*w);
    RECT c = ClientInWindowLocked(*w);
    // For a window at (10, 20) in its root whose client area starts at (4, 23), the origin is (10,
    // 20) for the whole window and (14, 43) for the client area.
    origin = whole ? wo : POINT{wo.x + c.left, wo.y + c.top};
    clip = VisibleInRootLocked(*w, whole);
    // A hidden window still yields a valid context, but one with an empty clip. The intersection
    // below cannot make it grow again.
    if (!IsVisibleLocked(*w)) clip = RECT{0, 0, 0, 0};
    // `clipClient` is relative to the origin, so it is shifted into surface pixels before
    // intersecting: with origin.x 14, a left edge of 5 becomes 19.
    if (clipClient) {
      clip.left = std::max(clip.left, origin.x + clipClient->left);
      clip.top = std::max(clip.top, origin.y + clipClient->top);
      clip.right = std::min(clip.right, origin.x + clipClient->right);
      clip.bottom = std::min(clip.bottom, origin.y + clipClient->bottom);
    }
    // Set up front while the window lock is held, whether or not anything is then drawn through
    // the context.
    root->needs_present = true;
  }
  // The block above has ended, so the window lock is released by now. Taking the GDI lock inside
  // it would trip the abort in InLockOrder.
  GdiGuard guard(GdiLock());
  return ReuseOrAddWindowContext(target, window, origin, clip);
}

}  // namespace lumo::ui

using namespace lumo::ui;

// The argument is ignored. Until a bitmap is selected, the context draws on the 1 x 1 surface it
// shares with other fresh memory contexts.
HDC CreateCompatibleDC(HDC) {
  GdiGuard guard(GdiLock());
  auto dc = NewContext();
  dc->bitmap = Table().default_bitmap_handle;
  dc->target = Table().default_bitmap->surface;
  dc->clip = RECT{0, 0, 1, 1};
  return reinterpret_cast<HDC>(AddGdiObject(dc));
}

BOOL DeleteDC(HDC dc) {
  GdiGuard guard(GdiLock());
  auto context = FindDc(dc);
  // Window contexts are refused here and go back through ReleaseDC. A non-null `window` tells the
  // two kinds apart.
  if (!context || context->window) return FALSE;
  Table().objects.erase(reinterpret_cast<uintptr_t>(dc));
  return TRUE;
}

int ReleaseDC(HWND, HDC dc) {
  GdiGuard guard(GdiLock());
  auto context = FindDc(dc);
  // A second release of the same handle also ends here, since FindDc hides idle contexts; a handle
  // therefore cannot enter the idle list twice.
  if (!context || !context->window) return 0;
  auto& idle = Table().idle_window_contexts;
  if (idle.size() < kIdleWindowContexts) {
    // Reserves the full capacity once, so later releases do not allocate.
    if (idle.capacity() == 0) idle.reserve(kIdleWindowContexts);
    // Resetting drops the reference to the surface, so an idle context does not keep a window's
    // picture alive. It also clears `idle`, which is why the flag is set after it.
    ResetContext(*context);
    context->idle = true;
    idle.push_back(reinterpret_cast<HGDIOBJ>(dc));
  } else {
    Table().objects.erase(reinterpret_cast<uintptr_t>(dc));
  }
  return 1;
}

// The object's type decides which attribute is replaced, and the previous handle is returned for
// the caller to select back later. Palettes and contexts give null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiGuard guard(GdiLock());
  auto context = FindDc(dc);
  auto o = FindGdiObject(object);
  if (!context || !o) return nullptr;
  HGDIOBJ old = nullptr;
  if (std::dynamic_pointer_cast<Pen>(o)) {
    old = context->pen;
    context->pen = object;
  } else if (std::dynamic_pointer_cast<Brush>(o)) {
    old = context->brush;
    context->brush = object;
  } else if (std::dynamic_pointer_cast<Font>(o)) {
    old = context->font;
    context->font = object;
  } else if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(o)) {
    // A window context draws on its window's surface and cannot be pointed at a bitmap.
    if (context->window) return nullptr;
    old = context->bitmap;
    context->bitmap = object;
    // Target and clip must change together with the handle. The context shares the surface, so it
    // can go on drawing there after the bitmap's handle is deleted.
    context->target = bitmap->surface;
    context->clip = RECT{0, 0, bitmap->surface->width(), bitmap->surface->height()};
  } else {
    return nullptr;
  }
  return old;
}

// An object is erased even while a context has it selected. Later lookups through that context
// then fail: a pen or brush paints nothing, and a font falls back to the default. System colour
// brushes are not in the table and give FALSE.
BOOL DeleteObject(HGDIOBJ object) {
  GdiGuard guard(GdiLock());
  auto o = FindGdiObject(object);
  if (!o || std::dynamic_pointer_cast<DeviceContext>(o)) return FALSE;
  // Stock objects are shared, so deleting one reports success and leaves it in place.
  if (o->stock) return TRUE;
  Table().objects.erase(reinterpret_cast<uintptr_t>(object));
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  GdiGuard guard(GdiLock());
  EnsureStock();
  if (which < 0 || which >= 18) return nullptr;
  return Table().stock[which];
}

// Serves fonts and bitmaps only. A null buffer asks for the full structure size; otherwise the
// result is the number of bytes copied.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  GdiGuard guard(GdiLock());
  auto o = FindGdiObject(object);
  if (!o) return 0;
  if (auto f = std::dynamic_pointer_cast<Font>(o)) {
    if (!buffer) return sizeof(LOGFONTA);
    // A short buffer gets just the leading part: a size of 20 copies 20 bytes. A negative size is
    // raised to 0 below, before the cast to size_t could make it huge.
    int n = std::min<int>(size, sizeof(LOGFONTA));
    memcpy(buffer, &f->logfont, static_cast<size_t>(std::max(n, 0)));
    return std::max(n, 0);
  }
  if (auto b = std::dynamic_pointer_cast<Bitmap>(o)) {
    // Bitmaps report one plane of 32 bits, so a width of 10 gives 40 bytes per row. The pixel
    // pointer is always null.
    BITMAP info{0,      b->surface->width(), b->surface->height(), b->surface->width() * 4, 1, 32,
                nullptr};
    if (!buffer) return sizeof(BITMAP);
    int n = std::min<int>(size, sizeof(BITMAP));
    memcpy(buffer, &info, static_cast<size_t>(std::max(n, 0)));
    return std::max(n, 0);
  }
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto p = std::make_shared<Pen>();
  p->style = style;
  // Width 0 or less becomes 1, so a visible pen covers at least one pixel.
  p->width = std::max(width, 1);
  p->colour = colour & 0xFFFFFF;
  return AddGdiObject(p);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_shared<Brush>();
  b->colour = colour & 0xFFFFFF;
  return AddGdiObject(b);
}

// Makes no object: the handle is the index plus one, which BrushColour undoes. The added one keeps
// index 0 from looking like a null handle.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  auto f = std::make_shared<Font>();
  f->logfont = *font;
  // The caller's face name may fill the whole array, so the last byte is forced to zero.
  f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddGdiObject(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA f{height,
             width,
             escapement,
             orientation,
             weight,
             static_cast<BYTE>(italic),
             static_cast<BYTE>(underline),
             static_cast<BYTE>(strikeOut),
             static_cast<BYTE>(charSet),
             static_cast<BYTE>(outPrecision),
             static_cast<BYTE>(clipPrecision),
             static_cast<BYTE>(quality),
             static_cast<BYTE>(pitchAndFamily),
             {}};
  // Small integers passed as pointers are not read as strings. At most LF_FACESIZE - 1 characters
  // are copied, and the zeroed array supplies the terminator.
  if (face && !IS_INTRESOURCE(face)) strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&f);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // Bounds each side to 1..16384 before a surface is allocated.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->surface = std::make_shared<Surface>(width, height);
  if (!b->surface->ok()) return nullptr;
  // A new bitmap starts with all its pixels zero.
  b->surface->Fill(0);
  return AddGdiObject(b);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  // Stored colours have their top byte cleared, so this failure value cannot be mistaken for an
  // old colour.
  if (!c) return 0xFFFFFFFF;
  COLORREF old = c->text_colour;
  c->text_colour = colour & 0xFFFFFF;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return 0xFFFFFFFF;
  COLORREF old = c->back_colour;
  c->back_colour = colour & 0xFFFFFF;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = c->back_mode;
  c->back_mode = mode;
  return old;
}

int SetROP2(HDC dc, int mode) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return 0;
  int old = c->rop2;
  // Any mode is stored, but LineTo and Rectangle test only for R2_NOT; every other value draws the
  // pen colour plainly.
  c->rop2 = mode;
  return old;
}

int SetStretchBltMode(HDC dc, int mode) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  // Zero lies outside the accepted modes, so it can stand for failure here and in
  // GetStretchBltMode.
  if (!c || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = c->stretch_mode;
  c->stretch_mode = mode;
  return old;
}

int GetStretchBltMode(HDC dc) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  return c ? c->stretch_mode : 0;
}

int GetDeviceCaps(HDC dc, int index) {
  // The context is only checked for existence, and FindDc takes the lock for that itself; the
  // answers do not depend on its attributes.
  if (!FindDc(dc)) return 0;
  switch (index) {
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
      return 24;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  if (previous) *previous = c->position;
  c->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  bool draw;
  int width;
  uint32_t pixel = PenPixel(*c, &draw, &width);
  if (draw) {
    LinePixels(*c, c->position.x, c->position.y, x, y, pixel, width, c->rop2 == R2_NOT);
  }
  // The position moves even when the pen draws nothing, so a chain of LineTo calls keeps its
  // shape.
  c->position = POINT{x, y};
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  bool draw;
  int width;
  uint32_t pen = PenPixel(*c, &draw, &width);
  // The outline lies inside the rectangle, so the fill shrinks by the pen width. For (0, 0, 10,
  // 10) and width 2 it covers (2, 2, 8, 8); without a pen it covers everything.
  int inset = draw ? width : 0;
  COLORREF fill;
  if (BrushColour(c->brush, &fill)) {
    FillPixels(*c, RECT{left + inset, top + inset, right - inset, bottom - inset}, PixelOf(fill));
  }
  if (draw) {
    bool invert = c->rop2 == R2_NOT;
    auto band = [&](RECT r) {
      if (invert) {
        InvertPixels(*c, r);
      } else {
        FillPixels(*c, r, pen);
      }
    };
    // The side bands stop short of the top and bottom ones. If the rectangle is at least two pen
    // widths high and wide, no pixel is touched twice, which matters under R2_NOT because a second
    // inversion would undo the first.
    band(RECT{left, top, right, top + width});
    band(RECT{left, bottom - width, right, bottom});
    band(RECT{left, top + width, left + width, bottom - width});
    band(RECT{right - width, top + width, right, bottom - width});
  }
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  COLORREF colour;
  if (!c) return 0;
  // A hollow or unknown brush paints nothing, yet the call still returns 1.
  if (BrushColour(brush, &colour)) FillPixels(*c, *rect, PixelOf(colour));
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  COLORREF colour;
  if (!c) return 0;
  if (!BrushColour(brush, &colour)) return 1;
  uint32_t p = PixelOf(colour);
  const RECT& r = *rect;
  // The frame is one pixel wide and lies inside the rectangle: with a bottom of 5, the last row
  // painted is 4. Corners are filled twice, which changes nothing with a single colour.
  FillPixels(*c, RECT{r.left, r.top, r.right, r.top + 1}, p);
  FillPixels(*c, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
  FillPixels(*c, RECT{r.left, r.top, r.left + 1, r.bottom}, p);
  FillPixels(*c, RECT{r.right - 1, r.top, r.right, r.bottom}, p);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  InvertPixels(*c, *rect);
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  // Negative sizes extend left or up: x 10 with width -4 covers 6 to 10.
  RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
         std::max(y, y + height)};
  COLORREF colour;
  switch (rop) {
    case DSTINVERT:
      InvertPixels(*c, r);
      return TRUE;
    case BLACKNESS:
      FillPixels(*c, r, 0);
      return TRUE;
    case WHITENESS:
      FillPixels(*c, r, 0xFFFFFF);
      return TRUE;
    case PATCOPY:
      if (BrushColour(c->brush, &colour)) FillPixels(*c, r, PixelOf(colour));
      return TRUE;
    // Only the four operations above work without a source; anything else fails.
    default:
      return FALSE;
  }
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
  GdiGuard guard(GdiLock());
  auto d = FindDc(dest);
  auto s = FindDc(source);
  if (!d || !s || !s->target) return FALSE;
  RECT to{x, y, x + width, y + height};
  // Distinct contexts can share a surface, for example two windows under one root, so the surfaces
  // are compared and not the handles.
  if (s->target == d->target) {
    // Source and destination are one picture: read from a copy.
    Surface copy(s->target->width(), s->target->height());
    copy.CopyFrom(*s->target);
    StretchPixels(*d, to, copy, sx + s->origin.x, sy + s->origin.y, sourceWidth, sourceHeight, rop);
  } else {
    // The source point is shifted by the source origin into surface pixels, while `to` stays in
    // the destination's logical coordinates.
    s->target->Flush();
    StretchPixels(*d, to, *s->target, sx + s->origin.x, sy + s->origin.y, sourceWidth, sourceHeight,
                  rop);
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  // These operations ignore the source, so they go to PatBlt and work with a null source context.
  if (rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
    return PatBlt(dest, x, y, width, height, rop);
  }
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c || !c->target) return 0xFFFFFFFF;
  int tx = x + c->origin.x;
  int ty = y + c->origin.y;
  // Checks both the clip and the surface bounds, because the row is indexed directly below.
  if (tx < c->clip.left || ty < c->clip.top || tx >= c->clip.right || ty >= c->clip.bottom ||
      tx >= c->target->width() || ty >= c->target->height() || tx < 0 || ty < 0) {
    return 0xFFFFFFFF;
  }
  c->target->Flush();
  uint32_t p = c->target->Row(ty)[tx];
  // Pixels hold red in bits 16 to 23, a COLORREF holds it in the lowest byte: pixel 0x112233 comes
  // back as 0x332211.
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return 0xFFFFFFFF;
  FillPixels(*c, RECT{x, y, x + 1, y + 1}, PixelOf(colour));
  // Returns the requested colour, not the one on the surface, even if the clip kept the pixel from
  // changing.
  return colour & 0xFFFFFF;
}
