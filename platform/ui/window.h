// Window classes and windows: creation, links, geometry, state, text, system metrics and colours.
#pragma once

#include "platform/ui/ui_types.h"

// Declares the constants, records and exported functions for working with windows. A program
// registers a class with its window procedure, creates windows of it by name and then handles them
// through HWND values until DestroyWindow. Child windows are placed relative to their parent's
// client area, top-level windows in screen coordinates. Some constants share a value, so certain
// style bits can be read only with the kind of window in mind.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// This bit and WS_CHILD choose the kind of window. With neither set it is an overlapped one, and
// CreateWindowExA then adds a caption.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// This is WS_BORDER and WS_DLGFRAME together, so a test for a caption has to compare both bits,
// and clearing it clears the border as well.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// The two box styles have the same bits as WS_GROUP and WS_TABSTOP: they mean buttons on a window
// with a caption, and grouping or tab order on a control in a dialog.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Given as x, it lets CreateWindowExA choose both x and y; given as width, it replaces width and
// height. For a child window the replacements are 0.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// The SWP_NO flags tell SetWindowPos which of its arguments to ignore, so a call with no flags
// moves, sizes and can raise the window at once.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
// This equals null, so a null insertAfter raises a top-level window unless SWP_NOZORDER is given.
inline const HWND HWND_TOP = nullptr;
// This value and the two below are markers for the insertAfter argument and do not name real
// windows.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Negative indexes name built-in fields. Indexes from 0 up are byte offsets into the window's
// cbWndExtra bytes, so the two cannot collide.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Number of bytes kept with a window of this class, zeroed at creation and reached through
  // GetWindowLongPtrA. RegisterClassA takes 0 to 4096.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // The 1 is added so that colour index 0 can be told from a null brush.
  HBRUSH hbrBackground;  // a brush, or a system colour index + 1
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Passed by address in the lParam of WM_NCCREATE and WM_CREATE. It is a local variable of
// CreateWindowExA, so a procedure must copy what it wants to keep. Mind the order: height comes
// before width, and y before x.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// Registers a class; 0 when the name is taken (ERROR_CLASS_ALREADY_EXISTS) or the record is bad.
LUMO_UI_API ATOM RegisterClassA(const WNDCLASSA* wc);
// Fails while a window of the class still exists.
LUMO_UI_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
LUMO_UI_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
LUMO_UI_API int GetClassNameA(HWND window, LPSTR name, int size);

// `menu` is the child's id for WS_CHILD windows. Null when the class is unknown, the parent of a
// child is not a window, or WM_NCCREATE / WM_CREATE refuse.
LUMO_UI_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                 int x, int y, int width, int height, HWND parent, HMENU menu,
                                 HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                         instance, param);
}
// Destroys the window and its children (children first get WM_DESTROY after their parent) and
// the windows it owns. Only the window's own thread may destroy it.
LUMO_UI_API BOOL DestroyWindow(HWND window);
LUMO_UI_API BOOL IsWindow(HWND window);
LUMO_UI_API BOOL IsChild(HWND parent, HWND window);
// Gives the parent of a child, the owner of a popup and null for other top-level windows.
LUMO_UI_API HWND GetParent(HWND window);
// Works on child windows only. Returns the previous parent, or null on failure.
LUMO_UI_API HWND SetParent(HWND window, HWND newParent);
// Children are listed from the first added to the last, which lies on top; top-level windows are
// listed from the topmost down.
LUMO_UI_API HWND GetWindow(HWND window, UINT relation);
// Returns null, which MapWindowPoints takes to mean the screen.
LUMO_UI_API HWND GetDesktopWindow();
LUMO_UI_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
// The thread's top-level windows, topmost first, until `proc` returns FALSE. FALSE when the
// thread has none or `proc` stopped.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lParam);
LUMO_UI_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
// The topmost top-level window of the class and title, compared without case; a null name
// matches any.
LUMO_UI_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);

// A result of 0 can be a failure or a stored 0. A success does not reset the last error, so a
// caller who must tell them apart clears it first.
LUMO_UI_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
LUMO_UI_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
// Cuts the value to 32 bits, so pointers need the LongPtr form.
LUMO_UI_API LONG GetWindowLongA(HWND window, int index);
LUMO_UI_API LONG SetWindowLongA(HWND window, int index, LONG value);

LUMO_UI_API BOOL GetWindowRect(HWND window, LPRECT rect);
LUMO_UI_API BOOL GetClientRect(HWND window, LPRECT rect);
LUMO_UI_API BOOL ClientToScreen(HWND window, LPPOINT point);
LUMO_UI_API BOOL ScreenToClient(HWND window, LPPOINT point);
// A null window stands for the screen. The result packs the shift, with x in the low word, so 0
// can mean a failure or simply no shift.
LUMO_UI_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Turns a wanted client rectangle into the window rectangle around it, ready for CreateWindowExA.
// The menu argument has no effect.
LUMO_UI_API BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
LUMO_UI_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
LUMO_UI_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
LUMO_UI_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags);
// Returns whether the window was visible before, not whether the call worked.
LUMO_UI_API BOOL ShowWindow(HWND window, int command);
LUMO_UI_API BOOL IsWindowVisible(HWND window);
LUMO_UI_API BOOL EnableWindow(HWND window, BOOL enable);
LUMO_UI_API BOOL IsWindowEnabled(HWND window);
LUMO_UI_API HWND WindowFromPoint(POINT point);
// The point is in the parent's client coordinates. Hidden and disabled children count here, while
// WindowFromPoint passes over them.
LUMO_UI_API HWND ChildWindowFromPoint(HWND parent, POINT point);

LUMO_UI_API BOOL SetWindowTextA(HWND window, LPCSTR text);
LUMO_UI_API int GetWindowTextA(HWND window, LPSTR text, int size);
LUMO_UI_API int GetWindowTextLengthA(HWND window);

LUMO_UI_API HWND SetFocus(HWND window);
LUMO_UI_API HWND GetFocus();
LUMO_UI_API HWND SetCapture(HWND window);
LUMO_UI_API BOOL ReleaseCapture();
LUMO_UI_API HWND GetCapture();
LUMO_UI_API HWND SetActiveWindow(HWND window);
LUMO_UI_API HWND GetActiveWindow();
LUMO_UI_API BOOL SetForegroundWindow(HWND window);
LUMO_UI_API HWND GetForegroundWindow();
LUMO_UI_API BOOL BringWindowToTop(HWND window);

LUMO_UI_API int GetSystemMetrics(int index);
LUMO_UI_API DWORD GetSysColor(int index);

// Rectangle arithmetic.
LUMO_UI_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
LUMO_UI_API BOOL SetRectEmpty(LPRECT rect);
LUMO_UI_API BOOL IsRectEmpty(const RECT* rect);
LUMO_UI_API BOOL PtInRect(const RECT* rect, POINT point);
LUMO_UI_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
LUMO_UI_API BOOL InflateRect(LPRECT rect, int dx, int dy);
LUMO_UI_API BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
LUMO_UI_API BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
LUMO_UI_API BOOL EqualRect(const RECT* a, const RECT* b);

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
