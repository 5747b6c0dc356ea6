// Dialogs from templates: modal and modeless, their keyboard interface and item helpers.
#pragma once

#include "platform/base/message_box.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// A dialog template as a module keeps it: an RT_DIALOG resource whose data is one
// LumoDialogTemplate (size = sizeof). Positions and sizes are in dialog units.
struct LumoDialogItem {
  const char* class_name;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", a common control or any class
  WORD id;                 // 0xFFFF (IDC_STATIC) for items nobody addresses
  const char* text;        // null for none
  WORD icon_id;            // icon statics and icon buttons: the icon resource, 0 for none
  short x, y, cx, cy;
  DWORD style;  // WS_CHILD is implied; WS_VISIBLE must be given
  DWORD ex_style;
};

constexpr DWORD LUMO_DIALOG_TEMPLATE_MAGIC = 0x474C444C;  // "LDLG"

struct LumoDialogTemplate {
  DWORD magic;  // LUMO_DIALOG_TEMPLATE_MAGIC
  DWORD style;
  DWORD ex_style;
  short x, y, cx, cy;
  const char* caption;    // ANSI code page bytes
  WORD point_size;        // with DS_SETFONT
  const char* font_face;  // with DS_SETFONT; ANSI code page bytes
  UINT item_count;
  const LumoDialogItem* items;
};

constexpr WORD IDC_STATIC = 0xFFFF;

// -1 when the template is missing or bad or the dialog cannot be created; else EndDialog's value.
LUMO_UI_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                    DLGPROC proc, LPARAM param);
LUMO_UI_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance,
                                            const LumoDialogTemplate* dialogTemplate, HWND owner,
                                            DLGPROC proc, LPARAM param);
LUMO_UI_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                    DLGPROC proc, LPARAM param);
LUMO_UI_API HWND CreateDialogIndirectParamA(HINSTANCE instance,
                                            const LumoDialogTemplate* dialogTemplate, HWND owner,
                                            DLGPROC proc, LPARAM param);
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, templateName, owner, proc, 0);
}
inline HWND CreateDialogA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParamA(instance, templateName, owner, proc, 0);
}
LUMO_UI_API BOOL EndDialog(HWND dialog, INT_PTR result);
LUMO_UI_API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles Tab, Shift+Tab, arrows in groups, Enter, Escape and mnemonics for `dialog`.
LUMO_UI_API BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
LUMO_UI_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
LUMO_UI_API LONG GetDialogBaseUnits();

LUMO_UI_API HWND GetDlgItem(HWND dialog, int id);
LUMO_UI_API int GetDlgCtrlID(HWND window);
LUMO_UI_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                        LPARAM lParam);
LUMO_UI_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
LUMO_UI_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
LUMO_UI_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A field that does not read as a number reads as 0 with *translated FALSE.
LUMO_UI_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LUMO_UI_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
LUMO_UI_API UINT IsDlgButtonChecked(HWND dialog, int id);
LUMO_UI_API BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LUMO_UI_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LUMO_UI_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
