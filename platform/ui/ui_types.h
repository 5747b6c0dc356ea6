// The window manager's and graphics' basic types, declared from their published sizes.
#pragma once

#include "platform/base/modules.h"

// Gives the rest of the code the Win32 names for handles, geometry, messages and callbacks, with
// helpers that pack and unpack words and colours. LUMO_UI_API exports a function under its plain C
// name.
#define LUMO_UI_API extern "C" __attribute__((visibility("default")))

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using SHORT = int16_t;
using USHORT = uint16_t;

// Each kind of handle points to its own incomplete struct, so passing a menu where an icon is
// expected does not compile.
struct HDC__;
using HDC = HDC__*;
// Pens, brushes, fonts, bitmaps, palettes and regions share one handle type, so the compiler
// cannot tell them apart.
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HRGN = HGDIOBJ;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HMENU__;
using HMENU = HMENU__*;
struct HHOOK__;
using HHOOK = HHOOK__*;

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(MAKELONG(low, high));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(MAKELONG(low, high));
}
// Signed coordinates packed into a message parameter.
constexpr int GET_X_LPARAM(LPARAM v) {
  // The cast to SHORT keeps the sign: a low word of 0xFFFF is -1, as for a captured pointer left
  // of the window, and not 65535.
  return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(v)));
}
constexpr int GET_Y_LPARAM(LPARAM v) {
  return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(v)));
}
