// The dialog keyboard interface: Tab order, groups, Enter, Escape and mnemonics.
#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/ui/ansi_text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_state.h"

namespace lumo::ui {
namespace {

// Gives dialogs their keyboard handling by searching snapshots of their controls. ControlsOf
// copies handles, styles and class names into a flat list under the window lock, so the searches
// can send messages to controls after releasing it. Tab, group and mnemonic searches walk that
// list as a ring from the focused control. IsDialogMessageA is where message loops enter: it asks
// the target through WM_GETDLGCODE which keys it wants for itself, then moves the focus, presses a
// button or dispatches the message.
struct Entry {
  HWND handle;
  DWORD style;
  bool usable;  // visible and enabled
  std::string class_name;
};

// The dialog's controls in order, looking into child dialogs that are part of it (pages).
void Collect(const WindowPtr& parent, std::vector<Entry>& out) {
  // The caller must hold the window lock.
  for (HWND h : parent->children) {
    WindowPtr c = FindLocked(h);
    if (!c) continue;
    bool usable = IsVisibleLocked(*c) && !(c->style & WS_DISABLED);
    // A container is not listed itself, and a hidden or disabled one hides its whole content.
    // Plain controls are listed even when unusable, because their WS_GROUP style still bounds
    // groups.
    if (c->ex_style & WS_EX_CONTROLPARENT) {
      if (usable) Collect(c, out);
      continue;
    }
    out.push_back(Entry{h, c->style, usable, c->window_class->name});
  }
}

std::vector<Entry> ControlsOf(HWND dialog) {
  std::vector<Entry> out;
  EnsureInitialised();
  Lock lock(WindowLock());
  if (WindowPtr d = FindLocked(dialog)) Collect(d, out);
  return out;
}

int IndexOf(const std::vector<Entry>& list, HWND control) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].handle == control) return static_cast<int>(i);
  }
  // A window inside a control (the edit of a combo box) counts as the control.
  for (size_t i = 0; i < list.size(); ++i) {
    if (control && IsChild(list[i].handle, control)) return static_cast<int>(i);
  }
  return -1;
}

bool IsButtonKind(const Entry& e, DWORD kind) {
  return strcasecmp(e.class_name.c_str(), WC_BUTTONA) == 0 && (e.style & BS_TYPEMASK) == kind;
}

bool IsRadio(const Entry& e) {
  return IsButtonKind(e, BS_RADIOBUTTON) || IsButtonKind(e, BS_AUTORADIOBUTTON);
}

bool IsLabel(const Entry& e) {
  return strcasecmp(e.class_name.c_str(), WC_STATICA) == 0 || IsButtonKind(e, BS_GROUPBOX);
}

// Tab onto a radio group lands on its checked button.
HWND CheckedInGroup(HWND dialog, HWND radio) {
  HWND h = radio;
  // The bound ends the walk even if it never comes back to the first radio button. With none
  // checked, that first button is the answer.
  for (int guard = 0; guard < 256; ++guard) {
    if (SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) return h;
    h = GetNextDlgGroupItem(dialog, h, FALSE);
    if (!h || h == radio) break;
  }
  return radio;
}

bool ActivateMnemonic(HWND dialog, int ch) {
  ch = std::tolower(ch);
  std::vector<Entry> list = ControlsOf(dialog);
  if (list.empty()) return false;
  int start = IndexOf(list, GetFocus());
  int n = static_cast<int>(list.size());
  for (int step = 1; step <= n; ++step) {
    // The search starts after the focus and wraps, so repeating a key cycles through controls that
    // share a letter. With 4 controls and the focus on 2 the order is 3, 0, 1, 2.
    int i = (start + step + n) % n;
    if (start < 0) i = step - 1;
    const Entry& e = list[static_cast<size_t>(i)];
    // With SS_NOPREFIX an ampersand is plain text, so it marks no mnemonic.
    if (!e.usable ||
        (strcasecmp(e.class_name.c_str(), WC_STATICA) == 0 && (e.style & SS_NOPREFIX))) {
      continue;
    }
    char text[256];
    GetWindowTextA(e.handle, text, sizeof text);
    if (MnemonicOf(text) != ch) continue;
    if (IsLabel(e)) {
      // A label hands the focus to the next control that takes it.
      for (int j = i + 1; j < n; ++j) {
        const Entry& next = list[static_cast<size_t>(j)];
        if (next.usable && !IsLabel(next)) {
          FocusControl(IsRadio(next) ? CheckedInGroup(dialog, next.handle) : next.handle);
          break;
        }
      }
      // The key counts as used even when no control after the label can take the focus.
      return true;
    }
    FocusControl(e.handle);
    if (strcasecmp(e.class_name.c_str(), WC_BUTTONA) == 0) SendMessageA(e.handle, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// A disabled button blocks the command. A missing one does not, so Escape reaches the dialog
// procedure even without a Cancel button.
void PressButton(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
}

}  // namespace
}  // namespace lumo::ui

using namespace lumo::ui;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<Entry> list = ControlsOf(dialog);
  int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int start = IndexOf(list, control);
  // An unknown or null control starts the walk just outside the list, so the first step lands on
  // entry 0, or on the last one when going back.
  if (start < 0) start = previous ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    // Adding n after the first remainder keeps the index from going negative: back from 0 among 5
    // gives -1, then 4. The last step returns to the start, so a lone tab stop finds itself.
    int i = ((previous ? start - step : start + step) % n + n) % n;
    const Entry& e = list[static_cast<size_t>(i)];
    if (e.usable && (e.style & WS_TABSTOP)) return e.handle;
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<Entry> list = ControlsOf(dialog);
  int i = IndexOf(list, control);
  if (i < 0) return nullptr;
  int first = i;
  while (first > 0 && !(list[static_cast<size_t>(first)].style & WS_GROUP)) --first;
  int end = i + 1;
  while (end < static_cast<int>(list.size()) &&
         !(list[static_cast<size_t>(end)].style & WS_GROUP)) {
    ++end;
  }
  // The group runs from its WS_GROUP control up to the next one. With such controls at 2 and 5,
  // the step after 4 wraps to 2.
  int size = end - first;
  for (int step = 1; step <= size; ++step) {
    int offset = ((i - first + (previous ? -step : step)) % size + size) % size;
    const Entry& e = list[static_cast<size_t>(first + offset)];
    if (e.usable) return e.handle;
  }
  return control;
}

// TRUE means the message has been used up or already dispatched, so the caller must not dispatch
// it again.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  switch (msg->message) {
    case WM_KEYDOWN: {
      // Leaving the switch hands the key to the control through the dispatch at the end.
      if (code & DLGC_WANTALLKEYS) break;
      bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift);
          if (next) {
            bool radio = (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
            FocusControl(radio ? CheckedInGroup(dialog, next) : next);
          }
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back);
          if (next) {
            FocusControl(next);
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
              SendMessageA(next, BM_CLICK, 0, 0);
            }
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          LRESULT focusCode = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
          if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
              IsChild(dialog, focus)) {
            // The command goes to the button's own parent, which may be a nested page and not the
            // outer dialog.
            PressButton(GetParent(focus), GetDlgCtrlID(focus));
            return TRUE;
          }
          LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
          PressButton(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          PressButton(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR:
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      // These keys were already acted on at WM_KEYDOWN, so their characters are swallowed without
      // a beep.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      if (!ActivateMnemonic(dialog, static_cast<int>(msg->wParam))) MessageBeep(0);
      return TRUE;
    case WM_SYSCHAR:
      // Unlike a plain character, an unmatched one goes on to the window, whose default handling
      // may use it for a menu.
      if (ActivateMnemonic(dialog, static_cast<int>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  // Without translation, a control that keeps its keys would get no WM_CHAR.
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

BOOL MessageBeep(UINT) { return TRUE; }
