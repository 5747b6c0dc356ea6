// Dialogs from templates: creation, the modal loop, the default dialog procedure and the
// helpers for dialog items.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_state.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/icons.h"
#include "platform/ui/responders.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Builds dialog windows from templates, pumps messages for modal ones and supplies the default
// handling of dialog messages. CreateDialogFromTemplate fills a DialogState and parks it in
// t_pending_dialog; DialogProc picks it up at WM_NCCREATE, on the same thread, before
// CreateWindowExA has returned. The state then stays with the window and gives DefDlgProcA the
// font, default button and saved focus. RunModalLoop waits for the ended flag that EndDialog sets,
// with the result, under the window lock.
thread_local std::shared_ptr<DialogState> t_pending_dialog;

ModalDialogHandler g_modal_handler = nullptr;
void* g_modal_context = nullptr;

// The width is that of 52 letters divided by 52 and rounded, in two integer steps: a text 340
// pixels wide gives 340 / 26 = 13, then (13 + 1) / 2 = 7. A handle that finds no font measures the
// default GUI font.
void BaseUnitsOf(HFONT font, int* x, int* y) {
  GdiGuard guard(GdiLock());
  LOGFONTA lf = DefaultGuiFont();
  if (auto f = FindGdi<Font>(font)) lf = f->logfont;
  SIZE s = MeasureText(lf, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", false);
  *x = (s.cx / 26 + 1) / 2;
  *y = FontMetrics(lf).tmHeight;
}

bool HasEnded(const DialogState& state) {
  Lock lock(WindowLock());
  return state.ended;
}

// Headless, no one can ever answer a modal dialog: it is cancelled as Escape would cancel it,
// and says so where the person running the program sees it.
void CancelUnattended(HWND dialog) {
  char caption[256];
  GetWindowTextA(dialog, caption, sizeof caption);
  fprintf(stderr, "%s: no display to ask on, cancelled\n", caption);
  // Posted rather than sent, so that the key passes through the modal loop, where IsDialogMessageA
  // turns Escape into the IDCANCEL command.
  PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
}

}  // namespace

// Rounds halves away from zero: for 5 * 6 / 4 the product 30 becomes 32 and gives 8, and -5 gives
// -8. The product is 64-bit, but the quotient must fit an int.
int MulDivRound(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t{value} * numerator;
  int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

// Null for an unknown window or one that is no dialog. The shared pointer lets RunModalLoop read
// the result after the window is gone.
std::shared_ptr<DialogState> DialogStateOf(HWND dialog) {
  WindowPtr w = Find(dialog);
  return w ? w->dialog : nullptr;
}

void FocusControl(HWND control) {
  if (!control) return;
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
  SetFocus(control);
}

void SetModalDialogHandler(ModalDialogHandler handler, void* context) {
  Lock lock(WindowLock());
  g_modal_handler = handler;
  g_modal_context = context;
}

const LumoDialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_DIALOG));
  if (!found) return nullptr;
  // The size is tested first, since reading the magic of a shorter resource would run past its
  // data.
  if (SizeofResource(instance, found) < sizeof(LumoDialogTemplate)) return nullptr;
  auto* t = static_cast<const LumoDialogTemplate*>(LockResource(LoadResource(instance, found)));
  return (t && t->magic == LUMO_DIALOG_TEMPLATE_MAGIC) ? t : nullptr;
}

// The window is made hidden, filled with its controls, sent WM_INITDIALOG and shown last. Null
// also comes back when the dialog procedure destroys the window during WM_INITDIALOG.
HWND CreateDialogFromTemplate(HINSTANCE instance, const LumoDialogTemplate* t, HWND owner,
                              DLGPROC proc, LPARAM param) {
  if (!t || t->magic != LUMO_DIALOG_TEMPLATE_MAGIC || (t->item_count && !t->items)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  LOGFONTA lf = DefaultGuiFont();
  if ((t->style & DS_SETFONT) && t->font_face) {
    // Points become pixels at 96 per inch, and the minus sign asks for character height: 8 points
    // give 768 / 72, rounded to 11, so -11.
    lf.lfHeight = -MulDivRound(t->point_size, 96, 72);
    memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    strncpy(lf.lfFaceName, t->font_face, LF_FACESIZE - 1);
  }
  auto state = std::make_shared<DialogState>();
  state->proc = proc;
  state->font = CreateFontIndirectA(&lf);
  state->owns_font = true;
  BaseUnitsOf(state->font, &state->base_x, &state->base_y);
  // A dialog unit is a quarter of the base width or an eighth of the base height. With a base of 6
  // by 13, 50 units across are 75 pixels and 14 down are 23.
  auto px = [&](int v) { return MulDivRound(v, state->base_x, 4); };
  auto py = [&](int v) { return MulDivRound(v, state->base_y, 8); };

  DWORD style = t->style;
  DWORD ex = t->ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) ex |= WS_EX_CONTROLPARENT;
  bool child = (style & WS_CHILD) != 0;
  // The template gives the client size; the frame is added around it. AdjustWindowRectEx can move
  // left and top below zero, so the sizes are taken as differences.
  RECT r{0, 0, px(t->cx), py(t->cy)};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int x = px(t->x);
  int y = py(t->y);
  if (!child) {
    if (style & DS_CENTER) {
      x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    } else if (owner && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      x += o.x;
      y += o.y;
    }
  }
  t_pending_dialog = state;
  HWND dialog =
      CreateWindowExA(ex, kDialogClass, t->caption ? t->caption : "", style & ~WS_VISIBLE, x, y,
                      r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
  // Cleared so that a later window of the dialog class created without a template gets a state of
  // its own in DialogProc.
  t_pending_dialog = nullptr;
  if (!dialog) {
    DeleteObject(state->font);
    return nullptr;
  }
  for (UINT i = 0; i < t->item_count; ++i) {
    const LumoDialogItem& item = t->items[i];
    if (!item.class_name) continue;
    DWORD itemStyle = item.style | WS_CHILD;
    DWORD itemEx = item.ex_style;
    if (strcasecmp(item.class_name, WC_EDITA) == 0 && (itemStyle & WS_BORDER)) {
      itemStyle &= ~WS_BORDER;
      itemEx |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowExA(itemEx, item.class_name, item.text ? item.text : "", itemStyle,
                                   px(item.x), py(item.y), px(item.cx), py(item.cy), dialog,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)),
                                   instance, nullptr);
    if (!control) {
      if (t->style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    if (item.icon_id) {
      HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(item.icon_id));
      if (strcasecmp(item.class_name, WC_STATICA) == 0) {
        SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      } else {
        SendMessageA(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
      }
    }
    if (strcasecmp(item.class_name, WC_BUTTONA) == 0 &&
        (itemStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON && state->default_id == 0) {
      state->default_id = item.id;
    }
  }
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  // WM_INITDIALOG receives the proposed focus control. A nonzero answer asks for the focus to be
  // set here; the tab stop is looked up again because the procedure may have disabled or hidden
  // controls.
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && !child &&
      IsWindow(dialog)) {
    FocusControl(GetNextDlgTabItem(dialog, nullptr, FALSE));
  }
  if (IsWindow(dialog) && (style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

// Returns -1 for a window without dialog state. If the dialog is destroyed or WM_QUIT arrives
// before any EndDialog, the result is the initial 0.
INT_PTR RunModalLoop(HWND dialog, HWND owner) {
  auto state = DialogStateOf(dialog);
  if (!state) return -1;
  {
    // From here on EndDialog wakes the loop instead of hiding the window. If it was called
    // earlier, during WM_INITDIALOG, the dialog is neither shown nor pumped.
    Lock lock(WindowLock());
    state->modal = true;
  }
  HWND ownerRoot = nullptr;
  if (owner) {
    // The disabling must hit the top-level window, since disabling a child owner would leave the
    // rest of its window usable.
    ownerRoot = owner;
    while (GetWindowLongA(ownerRoot, GWL_STYLE) & WS_CHILD) ownerRoot = GetParent(ownerRoot);
  }
  // An owner that was already disabled, say by an outer modal dialog, must stay so when this one
  // closes.
  bool reenable = ownerRoot && IsWindowEnabled(ownerRoot);
  if (reenable) EnableWindow(ownerRoot, FALSE);
  bool unattended = false;
  if (!HasEnded(*state)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    ModalDialogHandler handler;
    void* context;
    {
      Lock lock(WindowLock());
      handler = g_modal_handler;
      context = g_modal_context;
    }
    if (handler) {
      handler(dialog, context);
    } else if (CurrentDisplay() == DisplayKind::kHeadless) {
      unattended = true;
      CancelUnattended(dialog);
    }
  }
  MSG msg;
  while (IsWindow(dialog) && !HasEnded(*state)) {
    if (unattended && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The dialog let the cancel pass and nobody else will ever answer it.
      EndDialog(dialog, IDCANCEL);
      break;
    }
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // WM_QUIT is posted again with its exit code, so that the message loop around this one ends
      // too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  INT_PTR result;
  {
    Lock lock(WindowLock());
    result = state->result;
  }
  // The owner is enabled before the dialog goes, because a disabled window could not take the
  // activation back and it would pass to another window.
  if (reenable) EnableWindow(ownerRoot, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

LRESULT DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Lock lock(WindowLock());
    if (WindowPtr w = FindLocked(dialog)) {
      w->dialog = t_pending_dialog ? t_pending_dialog : std::make_shared<DialogState>();
      // The procedure is copied into the window's extra bytes, where DefDlgProcA reads it for each
      // message, so a replacement stored there with SetWindowLongPtrA takes effect.
      DLGPROC proc = w->dialog->proc;
      if (w->extra.size() >= DWLP_DLGPROC + sizeof(DLGPROC)) {
        memcpy(w->extra.data() + DWLP_DLGPROC, &proc, sizeof proc);
      }
    }
  }
  return DefDlgProcA(dialog, message, wParam, lParam);
}

}  // namespace lumo::ui

using namespace lumo::ui;

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = DialogStateOf(dialog);
  if (!state) return DefWindowProcA(dialog, message, wParam, lParam);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
  // Cleared before the call, so that a procedure which sets no result answers 0 and not a value
  // left from an earlier message.
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
  INT_PTR handled = 0;
  if (proc) {
    try {
      handled = proc(dialog, message, wParam, lParam);
    } catch (...) {
      handled = 0;
    }
  }
  if (!IsWindow(dialog)) return handled;
  if (handled) {
    // For these messages the return value is itself the answer. For others it only says "handled",
    // and the answer is what the procedure stored in DWLP_MSGRESULT.
    if (message == WM_INITDIALOG || (message >= 0x132 && message <= 0x138)) return handled;
    return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
  }
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    // Closing becomes a posted Cancel command for the dialog procedure to act on. A disabled
    // Cancel button blocks it; a dialog without one still gets the command.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel)) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The focus is remembered on deactivation and given back on activation. If the saved control
      // is gone, the first tab stop takes its place.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) state->saved_focus = focus;
      } else if (!(GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD)) {
        HWND focus = GetFocus();
        if (!focus || !IsChild(dialog, focus)) {
          HWND restore = IsWindow(state->saved_focus) ? state->saved_focus
                                                      : GetNextDlgTabItem(dialog, nullptr, FALSE);
          if (restore) FocusControl(restore);
        }
      }
      return 0;
    case WM_SETFOCUS: {
      HWND restore = IsWindow(state->saved_focus) ? state->saved_focus
                                                  : GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (restore) FocusControl(restore);
      return 0;
    }
    case DM_GETDEFID:
      // The high word marks that there is a default id. Without one the answer is 0, and
      // IsDialogMessageA falls back to IDOK.
      return state->default_id ? MAKELONG(state->default_id, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      HWND old = GetDlgItem(dialog, state->default_id);
      HWND now = GetDlgItem(dialog, static_cast<int>(wParam));
      if (old && old != now) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now) SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      state->default_id = static_cast<WORD>(wParam);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) FocusControl(target);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_NCDESTROY:
      if (state->owns_font) DeleteObject(state->font);
      state->owns_font = false;
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const LumoDialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC proc, LPARAM param) {
  try {
    HWND dialog = CreateDialogFromTemplate(instance, dialogTemplate, owner, proc, param);
    if (!dialog) return -1;
    return RunModalLoop(dialog, owner);
  } catch (...) {
    return -1;
  }
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
  const LumoDialogTemplate* t = FindDialogTemplate(instance, templateName);
  // FindDialogTemplate gives null both for a missing resource and for one that is too small or has
  // a wrong magic, so either ends in this error.
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxIndirectParamA(instance, t, owner, proc, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const LumoDialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC proc, LPARAM param) {
  try {
    return CreateDialogFromTemplate(instance, dialogTemplate, owner, proc, param);
  } catch (...) {
    return nullptr;
  }
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
  const LumoDialogTemplate* t = FindDialogTemplate(instance, templateName);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogIndirectParamA(instance, t, owner, proc, param);
}

// Only records the end: a modal window is destroyed by RunModalLoop, while a modeless one is
// hidden and still has to be destroyed by its user.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = DialogStateOf(dialog);
  if (!state) return FALSE;
  bool modal;
  {
    // Another thread may end the dialog while its own thread runs the loop.
    Lock lock(WindowLock());
    state->ended = true;
    state->result = result;
    modal = state->modal;
  }
  if (modal) {
    PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the loop
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  auto state = DialogStateOf(dialog);
  if (!state || !rect) return FALSE;
  rect->left = MulDivRound(rect->left, state->base_x, 4);
  rect->right = MulDivRound(rect->right, state->base_x, 4);
  rect->top = MulDivRound(rect->top, state->base_y, 8);
  rect->bottom = MulDivRound(rect->bottom, state->base_y, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  int x;
  int y;
  BaseUnitsOf(nullptr, &x, &y);
  return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Looks at direct children only, so a control on a nested page must be asked for through that
// page. Among equal ids the first child wins.
HWND GetDlgItem(HWND dialog, int id) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr d = FindLocked(dialog);
  if (!d) return nullptr;
  for (HWND h : d->children) {
    WindowPtr c = FindLocked(h);
    if (c && static_cast<int>(c->id) == id) return h;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  EnsureInitialised();
  Lock lock(WindowLock());
  WindowPtr w = FindLocked(window);
  return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  // Emptied first, so that a missing item leaves an empty string in the buffer.
  text[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(GetWindowTextA(item, text, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned) {
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(dialog, id, text);
}

// Accepts spaces, an optional sign, digits and trailing spaces, so "12a" is refused. A minus sign
// counts only with isSigned; "-42" then gives 0xFFFFFFD6.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  GetWindowTextA(item, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-' && isSigned) {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  uint64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Testing after each digit keeps the value below 2^32, so the next step cannot overflow 64
    // bits, however many digits follow.
    if (value > 0xFFFFFFFFull) return 0;
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (isSigned) {
    // The negative side reaches one further: 2147483648 is accepted after a minus sign and refused
    // without.
    if ((!negative && value > INT_MAX) || (negative && value > uint64_t{INT_MAX} + 1)) return 0;
    if (translated) *translated = TRUE;
    int64_t v = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return static_cast<UINT>(static_cast<int32_t>(v));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (!IsWindow(dialog)) return FALSE;
  // Ids without a control are skipped. A checkId outside the range unchecks the whole group.
  for (int id = firstId; id <= lastId; ++id) {
    if (HWND item = GetDlgItem(dialog, id)) {
      SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return TRUE;
}
