// Property sheets: a modal dialog with a tab per page, the pages as child dialogs, and OK,
// Cancel and Apply. The pages are created with the sheet and hear PSN_ notifications.
#include "platform/ui/property_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/ui/dialog_state.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/tab_control.h"

namespace lumo::ui {
namespace {

// The WM_NOTIFY payload a page receives. hdr must stay first, because the receiver reads the same
// address as an NMHDR to find the code.
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

// State of one open sheet, living on PropertySheetA's stack and reached by SheetProc through
// DWLP_USER. pages, templates, titles and windows run in parallel, so one index means the same
// page in each. pages must not be resized once Build has run, because the pages were handed
// pointers into it.
struct Sheet {
  PROPSHEETHEADERA header{};
  std::vector<PROPSHEETPAGEA> pages;
  std::vector<LumoDialogTemplate> templates;
  std::vector<std::string> titles;
  std::vector<HWND> windows;
  HWND tabs = nullptr;
  // Index of the visible page, or -1 before the first ShowPage, so that opening index 0 is not
  // taken for the page already shown.
  int current = -1;
  // Set by a successful Apply and not cleared afterwards, so Cancel after an Apply still returns
  // 1.
  bool applied = false;
  bool failed = false;
};

constexpr int kTabsId = 0x3020;

// Sends rather than posts, so n can live on the stack and the page's answer comes back as the
// result. A dialog page sets that answer through DWLP_MSGRESULT.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam) {
  PSHNOTIFY n{NMHDR{sheet, 0, code}, lParam};
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Switches pages without asking the current one; callers that need its consent call LeavePage
// first. An index out of range or equal to current does nothing.
void ShowPage(HWND sheet, Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.windows.size()) || index == s.current) return;
  if (s.current >= 0) ShowWindow(s.windows[static_cast<size_t>(s.current)], SW_HIDE);
  s.current = index;
  SendMessageA(s.tabs, kTabSetCurSel, static_cast<WPARAM>(index), 0);
  HWND page = s.windows[static_cast<size_t>(index)];
  // The page hears PSN_SETACTIVE while still hidden, so it can refresh its controls before they
  // appear. Its answer is ignored.
  NotifyPage(sheet, page, PSN_SETACTIVE, 0);
  ShowWindow(page, SW_SHOW);
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  if (first) FocusControl(first);
}

// Asks the current page whether it may lose activation; FALSE from PSN_KILLACTIVE is consent. With
// no page active there is nobody to ask, so the answer is yes.
bool LeavePage(HWND sheet, Sheet& s) {
  if (s.current < 0) return true;
  return NotifyPage(sheet, s.windows[static_cast<size_t>(s.current)], PSN_KILLACTIVE, 0) == FALSE;
}

// Asks the current page first, then sends PSN_APPLY to the pages in order, including ones the user
// never opened, since Build created them all. A refusal stops the loop, but pages before it have
// already handled the notification. The lParam is TRUE for OK and FALSE for Apply or PSM_APPLY.
bool Apply(HWND sheet, Sheet& s, bool ok) {
  if (!LeavePage(sheet, s)) return false;
  for (size_t i = 0; i < s.windows.size(); ++i) {
    LRESULT r = NotifyPage(sheet, s.windows[i], PSN_APPLY, ok ? TRUE : FALSE);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) {
      ShowPage(sheet, s, static_cast<int>(i));
      return false;
    }
    if (r == PSNRET_INVALID) return false;
  }
  s.applied = true;
  EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
  return true;
}

HWND AddButton(HWND sheet, const char* text, int id, DWORD style, RECT r, HFONT font) {
  HWND b = CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, sheet,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return b;
}

// Creates the tabs and pages, then works outwards from the largest page to the tab control, the
// buttons and the sheet itself. On false, the windows made so far remain children of the sheet,
// and PropertySheetA destroys them with it.
bool Build(HWND sheet, Sheet& s) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(sheet, WM_GETFONT, 0, 0));
  RECT margin{0, 0, 7, 7};
  MapDialogRect(sheet, &margin);
  RECT button{0, 0, 50, 14};
  MapDialogRect(sheet, &button);
  RECT gap{0, 0, 4, 4};
  MapDialogRect(sheet, &gap);
  s.tabs = CreateWindowExA(
      0, kTabClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, margin.right, margin.bottom, 10, 10,
      sheet, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kTabsId)), nullptr, nullptr);
  if (!s.tabs) return false;
  SendMessageA(s.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  LONG width = 0;
  LONG height = 0;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    HWND page =
        CreateDialogFromTemplate(s.pages[i].hInstance, &s.templates[i], sheet,
                                 s.pages[i].pfnDlgProc, reinterpret_cast<LPARAM>(&s.pages[i]));
    if (!page) return false;
    s.windows.push_back(page);
    SendMessageA(s.tabs, kTabAddItem, 0, reinterpret_cast<LPARAM>(s.titles[i].c_str()));
    RECT r;
    GetWindowRect(page, &r);
    width = std::max(width, r.right - r.left);
    height = std::max(height, r.bottom - r.top);
  }
  width = std::max<LONG>(width, 3 * button.right + 2 * gap.right);
  // Pages are siblings of the tab control, placed 2 pixels in from its edge and below the
  // kTabHeight strip, which is why the control is made 4 pixels larger each way.
  LONG pageX = margin.right + 2;
  LONG pageY = margin.bottom + kTabHeight + 2;
  for (HWND page : s.windows)
    SetWindowPos(page, nullptr, pageX, pageY, width, height, SWP_NOZORDER);
  SetWindowPos(s.tabs, nullptr, margin.right, margin.bottom, width + 4, height + kTabHeight + 4,
               SWP_NOZORDER);
  LONG clientWidth = width + 4 + 2 * margin.right;
  LONG buttonsTop = margin.bottom + kTabHeight + height + 4 + margin.bottom;
  LONG clientHeight = buttonsTop + button.bottom + margin.bottom;
  LONG x = clientWidth - margin.right;
  // Hands out button rectangles from right to left, so the calls go Apply, Cancel, OK. If
  // button.right is 50, gap.right is 4 and x starts at 169, Apply spans 119 to 169, Cancel 65 to
  // 115 and OK 11 to 61.
  auto place = [&]() {
    x -= button.right;
    RECT r{x, buttonsTop, x + button.right, buttonsTop + button.bottom};
    x -= gap.right;
    return r;
  };
  RECT apply = (s.header.dwFlags & PSH_NOAPPLYNOW) ? RECT{} : place();
  RECT cancel = place();
  RECT ok = place();
  AddButton(sheet, "OK", IDOK, BS_DEFPUSHBUTTON, ok, font);
  AddButton(sheet, "Cancel", IDCANCEL, BS_PUSHBUTTON, cancel, font);
  if (!(s.header.dwFlags & PSH_NOAPPLYNOW)) {
    HWND a = AddButton(sheet, "&Apply", ID_APPLY_NOW, BS_PUSHBUTTON, apply, font);
    EnableWindow(a, FALSE);
  }
  RECT outer{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(sheet, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(sheet, GWL_EXSTYLE)));
  int sheetWidth = outer.right - outer.left;
  int sheetHeight = outer.bottom - outer.top;
  SetWindowPos(sheet, nullptr, (GetSystemMetrics(SM_CXSCREEN) - sheetWidth) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - sheetHeight) / 2, sheetWidth, sheetHeight,
               SWP_NOZORDER);
  // An nStartPage past the end opens the last page: 7 with 3 pages gives index 2. size() - 1
  // cannot wrap because PropertySheetA refuses a sheet without pages.
  UINT start = (s.header.dwFlags & PSH_USEPSTARTPAGE) ? 0 : s.header.nStartPage;
  ShowPage(sheet, s, static_cast<int>(std::min<size_t>(start, s.windows.size() - 1)));
  return true;
}

INT_PTR SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<Sheet*>(GetWindowLongPtrA(sheet, DWLP_USER));
  // For most messages a dialog procedure's return value only says whether the message was handled;
  // the actual result goes through DWLP_MSGRESULT.
  auto reply = [&](LRESULT value) {
    SetWindowLongPtrA(sheet, DWLP_MSGRESULT, value);
    return TRUE;
  };
  if (message == WM_INITDIALOG) {
    s = reinterpret_cast<Sheet*>(lParam);
    SetWindowLongPtrA(sheet, DWLP_USER, lParam);
    if (!Build(sheet, *s)) {
      s->failed = true;
      EndDialog(sheet, -1);
    }
    // FALSE keeps the dialog manager from moving the focus that ShowPage has already set.
    return FALSE;
  }
  if (!s) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!hdr || hdr->hwndFrom != s->tabs) return FALSE;
      // The tab control reads TRUE as a veto, hence the inversion of LeavePage.
      if (hdr->code == kTabSelChanging) return reply(LeavePage(sheet, *s) ? FALSE : TRUE);
      if (hdr->code == kTabSelChange) {
        int chosen = static_cast<int>(SendMessageA(s->tabs, kTabGetCurSel, 0, 0));
        int old = s->current;
        if (chosen != old) {
          // Puts the tab back first, so that if ShowPage rejects the chosen index the strip still
          // matches the visible page.
          SendMessageA(s->tabs, kTabSetCurSel, static_cast<WPARAM>(old), 0);
          ShowPage(sheet, *s, chosen);
        }
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (Apply(sheet, *s, true)) EndDialog(sheet, s->applied ? 1 : 0);
          return TRUE;
        case IDCANCEL:
          for (HWND page : s->windows) NotifyPage(sheet, page, PSN_RESET, 0);
          EndDialog(sheet, s->applied ? 1 : 0);
          return TRUE;
        case ID_APPLY_NOW:
          Apply(sheet, *s, false);
          return TRUE;
        default:
          return FALSE;
      }
    case PSM_CHANGED:
      EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), TRUE);
      return reply(0);
    case PSM_UNCHANGED:
      EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
      return reply(0);
    case PSM_SETCURSEL:
      if (LeavePage(sheet, *s)) ShowPage(sheet, *s, static_cast<int>(wParam));
      return reply(TRUE);
    case PSM_APPLY:
      return reply(Apply(sheet, *s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON: {
      int id = wParam == PSBTN_OK         ? IDOK
               : wParam == PSBTN_CANCEL   ? IDCANCEL
               : wParam == PSBTN_APPLYNOW ? ID_APPLY_NOW
                                          : 0;  // the wizard's buttons: a sheet has none
      if (id == 0) return reply(FALSE);
      // Posted, so a page that presses a button from its own handler returns before the sheet acts
      // on it or closes.
      PostMessageA(sheet, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
      return reply(TRUE);
    }
    case PSM_GETCURRENTPAGEHWND:
      return reply(s->current >= 0
                       ? reinterpret_cast<LRESULT>(s->windows[static_cast<size_t>(s->current)])
                       : 0);
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace lumo::ui

using namespace lumo::ui;

INT_PTR PropertySheetA(const PROPSHEETHEADERA* header) {
  try {
    if (!header || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp || header->nPages == 0 ||
        header->nPages > 64) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    Sheet s;
    s.header = *header;
    s.pages.assign(header->ppsp, header->ppsp + header->nPages);
    for (const PROPSHEETPAGEA& page : s.pages) {
      const LumoDialogTemplate* t = (page.dwFlags & PSP_DLGINDIRECT)
                                        ? page.pResource
                                        : FindDialogTemplate(page.hInstance, page.pszTemplate);
      if (!t || t->magic != LUMO_DIALOG_TEMPLATE_MAGIC) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
      }
      // The caller's template stays untouched. The copy loses its frame styles and WS_VISIBLE, so
      // a page starts hidden until ShowPage, and gains DS_CONTROL so that Tab moves through its
      // controls as part of the sheet.
      LumoDialogTemplate child = *t;
      child.style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_DISABLED |
                                  WS_VISIBLE | DS_MODALFRAME | DS_CENTER)) |
                    WS_CHILD | DS_CONTROL;
      child.x = 0;
      child.y = 0;
      s.templates.push_back(child);
      const char* title =
          (page.dwFlags & PSP_USETITLE) && page.pszTitle && !IS_INTRESOURCE(page.pszTitle)
              ? page.pszTitle
              : (t->caption ? t->caption : "");
      s.titles.emplace_back(title);
    }
    std::string caption =
        header->pszCaption && !IS_INTRESOURCE(header->pszCaption) ? header->pszCaption : "";
    if (header->dwFlags & PSH_PROPTITLE) caption = "Properties for " + caption;
    LumoDialogTemplate frame{LUMO_DIALOG_TEMPLATE_MAGIC,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                             0,
                             0,
                             0,
                             100,
                             100,
                             caption.c_str(),
                             0,
                             nullptr,
                             0,
                             nullptr};
    HWND sheet = CreateDialogFromTemplate(header->hInstance, &frame, header->hwndParent, SheetProc,
                                          reinterpret_cast<LPARAM>(&s));
    // A failed Build can leave the sheet window in existence, so it is destroyed here before s
    // goes out of scope.
    if (!sheet || s.failed) {
      if (sheet) DestroyWindow(sheet);
      return -1;
    }
    INT_PTR result = RunModalLoop(sheet, header->hwndParent);
    return s.failed ? -1 : result;
  } catch (...) {
    return -1;
  }
}
