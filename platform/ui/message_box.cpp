// Message boxes as dialogs: an icon, the text and the buttons of the box's type. Without a
// user (headless, no responder) the box answers with its default button as the headless form
// does, and says so on standard error.
#include "platform/base/message_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_state.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/icons.h"
#include "platform/ui/painting.h"
#include "platform/ui/responders.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Shows a message box as a modal dialog and returns the id of the chosen button. ShowMessageBox
// turns the type into a BoxContents, creates an almost empty dialog around it, and BoxProc builds
// and sizes the controls during WM_INITDIALOG. A registered responder may then answer in the
// user's place, before the modal loop runs and delivers the result. On a headless display without
// a responder no dialog is created, and the default answer is returned after the text is printed.
MessageBoxResponder g_responder = nullptr;
void* g_responder_context = nullptr;

struct BoxContents {
  const char* text;
  UINT type;
  std::vector<std::pair<int, const char*>> buttons;
  int default_button;
  bool can_cancel;  // Escape and the close box answer IDCANCEL (IDOK for a lone OK)
};

BoxContents ContentsFor(const char* text, UINT type) {
  BoxContents box_contents{text, type, {}, 0, true};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      box_contents.buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
      break;
    case MB_ABORTRETRYIGNORE:
      box_contents.buttons = {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
      box_contents.can_cancel = false;
      break;
    case MB_YESNOCANCEL:
      box_contents.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
      break;
    case MB_YESNO:
      box_contents.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
      box_contents.can_cancel = false;
      break;
    case MB_RETRYCANCEL:
      box_contents.buttons = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
      break;
    default:
      box_contents.buttons = {{IDOK, "OK"}};
      break;
  }
  // The default-button bits become a zero-based index: MB_YESNO with MB_DEFBUTTON2 gives 1, so No.
  // MB_DEFBUTTON3 on the same box gives 2, past the end, and falls back to Yes.
  size_t index = ((type & MB_DEFMASK) >> 8);
  if (index >= box_contents.buttons.size()) index = 0;
  box_contents.default_button = box_contents.buttons[index].first;
  return box_contents;
}

LPCSTR IconFor(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

// Builds the box on WM_INITDIALOG and ends it on a button's WM_COMMAND. DWLP_USER holds a pointer
// to the BoxContents on ShowMessageBox's stack, so that frame must outlive the dialog. The pointer
// is null until WM_INITDIALOG stores it, hence the check before WM_COMMAND uses it.
INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box_contents = reinterpret_cast<BoxContents*>(GetWindowLongPtrA(box, DWLP_USER));
  if (message == WM_INITDIALOG) {
    box_contents = reinterpret_cast<BoxContents*>(lParam);
    SetWindowLongPtrA(box, DWLP_USER, lParam);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
    LOGFONTA lf = DefaultGuiFont();
    if (auto f = FindGdi<Font>(font)) lf = f->logfont;
    // 360 is the width at which the text wraps; DT_CALCRECT draws nothing and replaces the
    // rectangle with the measured size.
    RECT text{0, 0, 360, 0};
    {
      GdiGuard guard(GdiLock());
      DeviceContext scratch;
      LayoutText(scratch, lf, box_contents->text, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX,
                 0);
    }
    LPCSTR iconName = IconFor(box_contents->type);
    int left = 12;
    int top = 12;
    int iconSize = iconName ? 32 : 0;
    if (iconName) {
      HWND icon = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, left, top, 32,
                                  32, box, nullptr, nullptr, nullptr);
      SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconName)), 0);
      left += 32 + 12;
    }
    int textHeight = std::max<int>(text.bottom, 1);
    // Text shorter than the icon is centred beside it: 16 high against 32 starts at 12 + 8 = 20.
    // Taller text stays at the top margin.
    int textTop = top + std::max(0, (iconSize - textHeight) / 2);
    HWND label =
        CreateWindowExA(0, "Static", box_contents->text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, left,
                        textTop, text.right + 2, textHeight, box, nullptr, nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int contentWidth = left + text.right + 12;
    // Buttons are 75 wide with gaps of 6, so two take 2 * 81 - 6 = 156. With an icon and text 200
    // wide, the content needs 56 + 200 + 12 = 268, and the first button starts at (268 - 156) / 2
    // = 56.
    int buttonsWidth = static_cast<int>(box_contents->buttons.size()) * 81 - 6;
    int width = std::max({contentWidth, buttonsWidth + 24, 120});
    int buttonsTop = std::max(top + iconSize, textTop + textHeight) + 14;
    int x = (width - buttonsWidth) / 2;
    HWND focus = nullptr;
    for (auto& [id, caption] : box_contents->buttons) {
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                    (id == box_contents->default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      HWND b =
          CreateWindowExA(0, "Button", caption, style, x, buttonsTop, 75, 23, box,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
      SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (id == box_contents->default_button) focus = b;
      x += 81;
    }
    if (auto state = DialogStateOf(box))
      state->default_id = static_cast<WORD>(box_contents->default_button);
    RECT outer{0, 0, width, buttonsTop + 23 + 12};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(box, GWL_EXSTYLE)));
    int w = outer.right - outer.left;
    int h = outer.bottom - outer.top;
    SetWindowPos(box, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER);
    if (focus) FocusControl(focus);
    // FALSE tells the dialog code that the focus is already set, so it does not choose a control
    // itself.
    return FALSE;
  }
  if (message == WM_COMMAND && box_contents) {
    int id = LOWORD(wParam);
    if (id == IDCANCEL && GetDlgItem(box, IDCANCEL) == nullptr) {
      // Escape or the close box: a lone OK answers OK; Yes/No boxes cannot be cancelled.
      if (!box_contents->can_cancel) return TRUE;
      id = (box_contents->type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
    EndDialog(box, id);
    return TRUE;
  }
  return FALSE;
}

int HeadlessAnswer(const char* text, const char* caption, UINT type) {
  fprintf(stderr, "%s: %s\n", caption, text);
  return lumo::base::DefaultMessageBoxAnswer(type);
}

}  // namespace

// Both values change under one lock, so a box cannot pair a responder with another's context.
// ShowMessageBox calls its copy after unlocking, so the old context must outlive a call in
// progress.
void SetMessageBoxResponder(MessageBoxResponder responder, void* context) {
  Lock lock(WindowLock());
  g_responder = responder;
  g_responder_context = context;
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type, void*) {
  try {
    if (!text) text = "";
    if (!caption) caption = "Error";
    EnsureInitialised();
    MessageBoxResponder responder;
    void* context;
    {
      Lock lock(WindowLock());
      responder = g_responder;
      context = g_responder_context;
    }
    bool headless = CurrentDisplay() == DisplayKind::kHeadless;
    if (headless && !responder) return HeadlessAnswer(text, caption, type);
    if (owner && !IsWindow(owner)) owner = nullptr;
    BoxContents box_contents = ContentsFor(text, type);
    // The 100 by 50 size is provisional: BoxProc replaces it once the text is measured, and
    // centres the box on the screen.
    LumoDialogTemplate frame{LUMO_DIALOG_TEMPLATE_MAGIC,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             0,
                             0,
                             0,
                             100,
                             50,
                             caption,
                             0,
                             nullptr,
                             0,
                             nullptr};
    HWND box = CreateDialogFromTemplate(nullptr, &frame, owner, BoxProc,
                                        reinterpret_cast<LPARAM>(&box_contents));
    if (!box) return headless ? HeadlessAnswer(text, caption, type) : 0;
    ShowWindow(box, SW_SHOWNORMAL);
    // Painted now because the modal loop has not started, so a responder finds the box already
    // drawn.
    PaintTree(box);
    int answer = responder ? responder(box, text, caption, type, context) : 0;
    // An answer of 0 means the responder made no choice. Headless, the default stands in, as
    // nobody could press a button; on a real display the box stays open for the user.
    if (answer == 0 && headless) answer = lumo::base::DefaultMessageBoxAnswer(type);
    if (answer != 0 && IsWindow(box)) {
      HWND button = GetDlgItem(box, answer);
      if (button) {
        // Clicking the button takes the same path through BoxProc as a user's click. An answer
        // with no matching button, such as IDCANCEL on a Yes/No box, ends the dialog directly and
        // so skips BoxProc's refusal to cancel.
        SendMessageA(button, BM_CLICK, 0, 0);
      } else {
        EndDialog(box, answer);
      }
    }
    return static_cast<int>(RunModalLoop(box, owner));
  } catch (...) {
    return 0;
  }
}

}  // namespace lumo::ui
