// Property sheets: pages from dialog templates under tabs, with OK, Cancel and Apply.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USETITLE = 0x0008;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;

constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
// The sheet's Apply button.
constexpr int ID_APPLY_NOW = 0x3021;

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;                   // a resource of hInstance
    const LumoDialogTemplate* pResource;  // with PSP_DLGINDIRECT
  };
  LPCSTR pszIcon;
  LPCSTR pszTitle;  // with PSP_USETITLE; otherwise the template's caption
  DLGPROC pfnDlgProc;
  LPARAM lParam;  // the page receives this record as WM_INITDIALOG's lParam
};

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCSTR pszIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  const PROPSHEETPAGEA* ppsp;  // with PSH_PROPSHEETPAGE
};

// Modal: positive when OK or Apply applied the pages, 0 when nothing was applied, -1 on error.
LUMO_UI_API INT_PTR PropertySheetA(const PROPSHEETHEADERA* header);
