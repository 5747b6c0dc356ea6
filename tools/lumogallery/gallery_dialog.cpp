/*
 * Describes a dialog and a property page as constant tables and turns the dialog into a modeless
 * window. The dialog procedure fills the controls once at WM_INITDIALOG; after that it turns
 * commands and scrolling into report lines and opens the property sheet or the message box.
 * Whether lines are written is one flag for the whole process, set before the window exists
 * because messages can arrive during its creation. OK and Cancel only end the caller's message
 * loop, so the caller has to run that loop and destroy the window.
 */
#include "tools/lumogallery/gallery_dialog.h"

#include <cstdio>
#include <initializer_list>

#include "platform/ui/controls.h"
#include "platform/ui/icons.h"
#include "platform/ui/property_sheet.h"

namespace lumo::gallery {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order of the rows is behaviour: it sets the order of the Tab key. WS_GROUP on Aut&o opens
// the radio group and WS_GROUP on the check box closes it, so the three radio buttons exclude only
// each other. The label Shu&tter has to stay right before the trackbar, because a label's access
// key moves the focus to the control that follows.
const LumoDialogItem kItems[] = {
    {"BUTTON", IDOK, "OK", 0, 238, 7, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"BUTTON", IDCANCEL, "Cancel", 0, 238, 24, 50, 14, kChild | WS_TABSTOP, 0},
    {"BUTTON", kSheetButton, "&Sheet...", 0, 238, 41, 50, 14, kChild | WS_TABSTOP, 0},
    {"BUTTON", kMessageButton, "&Message...", 0, 238, 58, 50, 14, kChild | WS_TABSTOP, 0},
    {"BUTTON", kTakeButton, "", 0, 238, 78, 24, 24, kChild | WS_TABSTOP | BS_ICON, 0},
    {"BUTTON", IDC_STATIC, "Brightness", 0, 7, 7, 110, 52, kChild | BS_GROUPBOX, 0},
    {"BUTTON", 1009, "Aut&o", 0, 14, 18, 50, 10,
     kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {"BUTTON", 1010, "Br&ightness", 0, 14, 30, 60, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {"BUTTON", 1023, "&Manual", 0, 14, 42, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {"BUTTON", 1008, "Sound Assist(&S)", 0, 124, 10, 90, 10,
     kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0},
    {"STATIC", IDC_STATIC, "Shu&tter", 0, 124, 26, 30, 8, kChild | SS_LEFT, 0},
    {"msctls_trackbar32", kTrackbar, nullptr, 0, 124, 36, 80, 15, kChild | WS_TABSTOP, 0},
    {"EDIT", 1012, "128", 0, 206, 37, 26, 12, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {"STATIC", 1004, "(0,0)-(319,239)=320x240", 0, 124, 54, 108, 8, kChild | SS_CENTER, 0},
    {"STATIC", IDC_STATIC, "", 113, 7, 64, 20, 20, kChild | SS_ICON, 0},
    {"COMBOBOX", 1021, nullptr, 0, 34, 66, 83, 60, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {"msctls_progress32", 1018, nullptr, 0, 124, 66, 108, 10, kChild, 0},
    {"EDIT", 1030, nullptr, 0, 7, 90, 225, 30,
     kChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_READONLY, 0},
};

// Positions and sizes are in dialog units, which scale with the font named here, so another font
// or point size resizes the whole dialog. WS_VISIBLE is left out, which lets CreateGallery move
// the window before it is first shown. The item count is computed and follows kItems.
const LumoDialogTemplate kTemplate{
    LUMO_DIALOG_TEMPLATE_MAGIC,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN,
    0,
    0,
    0,
    295,
    127,
    "Lumo control gallery",
    8,
    "Arial",
    sizeof kItems / sizeof kItems[0],
    kItems};

const LumoDialogItem kPageItems[] = {
    {"STATIC", IDC_STATIC, "&Driver:", 0, 7, 9, 30, 8, kChild, 0},
    {"COMBOBOX", 1000, nullptr, 0, 40, 7, 120, 60, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {"BUTTON", 3, "&Preference", 0, 110, 26, 50, 14, kChild | WS_TABSTOP, 0},
};
// A page lives inside the sheet, hence WS_CHILD and no caption; its title comes from ShowSheet.
// The count of 3 is written by hand and has to change together with kPageItems.
const LumoDialogTemplate kPage{LUMO_DIALOG_TEMPLATE_MAGIC,
                               WS_CHILD | DS_SETFONT,
                               0,
                               0,
                               0,
                               170,
                               50,
                               "",
                               8,
                               "MS Sans Serif",
                               3,
                               kPageItems};

bool g_report = false;

// Serves both pages of the sheet. The combo box is filled when a page is created, and its single
// entry is selected by index 0; FALSE leaves the other messages to the default handling.
INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageA(page, 1000, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("USB Plug-In"));
    SendDlgItemMessageA(page, 1000, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  return FALSE;
}

// Without the modeless flag, PropertySheetA returns only when the sheet is closed, so the page
// array and the header may live on this stack.
INT_PTR ShowSheet(HWND owner) {
  PROPSHEETPAGEA pages[2] = {};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    // PSP_DLGINDIRECT makes pResource a template in memory instead of a resource to look up, and
    // PSP_USETITLE makes pszTitle count; the template's own title is empty.
    pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    pages[i].pResource = &kPage;
    pages[i].pszTitle = i == 0 ? "Plug-Ins" : "Version";
    pages[i].pfnDlgProc = PageProc;
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // This flag tells that ppsp points to page structures; without it the header is read as holding
  // page handles.
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = owner;
  header.pszCaption = "Setting for Orvik Vistrel Driver";
  header.nPages = 2;
  header.ppsp = pages;
  return PropertySheetA(&header);
}

void Report(const char* line) {
  if (!g_report) return;
  fputs(line, stdout);
  // Output to a pipe is buffered in blocks, so without the flush a program that reads the report
  // would not see a line when it happens.
  fflush(stdout);
}

INT_PTR GalleryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  char line[96];
  switch (message) {
    case WM_INITDIALOG: {
      SendDlgItemMessageA(dialog, kTakeButton, BM_SETIMAGE, IMAGE_ICON,
                          reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_QUESTION)));
      for (const char* item : {"1.0", "1.4", "1.8 (standard)", "2.2"}) {
        SendDlgItemMessageA(dialog, 1021, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      }
      // The list has no sorting style, so index 2 is the third string added, "1.8 (standard)".
      SendDlgItemMessageA(dialog, 1021, CB_SETCURSEL, 2, 0);
      // The range has to come before the position: a trackbar starts with 0 to 100 and would cut
      // 128 down to 100.
      SendDlgItemMessageA(dialog, kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
      SendDlgItemMessageA(dialog, kTrackbar, TBM_SETPOS, TRUE, 128);
      SendDlgItemMessageA(dialog, kTrackbar, TBM_SETTIC, 0, 128);
      SendDlgItemMessageA(dialog, 1018, PBM_SETPOS, 60, 0);
      // The first two ids are the ends of the radio group and the last is the button that ends up
      // checked.
      CheckRadioButton(dialog, 1009, 1023, 1010);
      CheckDlgButton(dialog, 1008, BST_CHECKED);
      SetDlgItemTextA(dialog, 1030,
                      "Device: \\\\.\\LUMODRV0\\Channel2\r\nPacket size: 1023 bytes\r\n"
                      "Multi thread: Yes");
      HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, dialog,
                                 nullptr, nullptr, nullptr);
      // A writable array, because the text member of TOOLINFOA is not a pointer to const.
      char text[] = "Take a picture  (S)";
      // TTF_IDISHWND says that the id below is the button's window handle. TTF_SUBCLASS lets the
      // tip watch the button's mouse messages itself, so the message loop need not relay them.
      TOOLINFOA info{sizeof(TOOLINFOA),
                     TTF_IDISHWND | TTF_SUBCLASS,
                     dialog,
                     reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, kTakeButton)),
                     RECT{},
                     nullptr,
                     text,
                     0};
      SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
      // The tip's handle is kept in the dialog's user slot for WM_DESTROY, so this slot is not
      // free for other data.
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(tip));
      // TRUE leaves it to the dialog manager to set the first focus.
      return TRUE;
    }
    case WM_COMMAND:
      // The low word is the control's id and the high word its notification code: a click on the
      // Sheet button gives "command 1100 0". The line goes out before a sheet or message box
      // opens, since both hold this call until they close.
      snprintf(line, sizeof line, "command %d %d\n", LOWORD(wParam), HIWORD(wParam));
      Report(line);
      if (LOWORD(wParam) == kSheetButton) ShowSheet(dialog);
      if (LOWORD(wParam) == kMessageButton) {
        MessageBoxA(dialog, "This picture is not Transfer. Quit?", "Lumo Twain_32",
                    MB_YESNO | MB_ICONQUESTION);
      }
      // This ends the message loop but leaves the window alive. IDCANCEL also comes from the
      // Escape key, not just from the Cancel button.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) PostQuitMessage(0);
      return TRUE;
    case WM_HSCROLL:
      snprintf(line, sizeof line, "scroll %d %d %d\n", GetDlgCtrlID(reinterpret_cast<HWND>(lParam)),
               LOWORD(wParam), HIWORD(wParam));
      Report(line);
      return TRUE;
    case WM_DESTROY:
      DestroyWindow(reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER)));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND CreateGallery(int x, int y, bool report) {
  g_report = report;
  HWND dialog = CreateDialogIndirectParamA(nullptr, &kTemplate, nullptr, GalleryProc, 0);
  if (!dialog) return nullptr;
  // SWP_NOSIZE makes the two zeros after the position meaningless and keeps the size that the
  // template gave; x and y are pixels, not dialog units.
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace lumo::gallery
