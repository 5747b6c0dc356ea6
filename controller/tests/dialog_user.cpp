/*
 * Drives the controller's modal dialogs as a user would. ModalScript receives each dialog that
 * opens and runs the next step on it; steps use the helpers below to click, type, choose and read
 * controls. Simulated keys are only queued, so the key helpers pump the thread's messages before
 * they return.
 */
#include "controller/tests/dialog_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/responders.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/window_picture.h"

namespace lumo::controller_test {

// The handler keeps a pointer to this object, so the destructor must unregister it before the
// steps go away.
ModalScript::ModalScript(std::initializer_list<DialogStep> steps) : steps_(steps) {
  ui::SetModalDialogHandler(&ModalScript::Handle, this);
}

ModalScript::~ModalScript() {
  ui::SetModalDialogHandler(nullptr, nullptr);
  if (!steps_.empty()) ADD_FAILURE() << steps_.size() << " dialog(s) of the script never opened";
}

void ModalScript::Handle(HWND dialog, void* context) {
  auto* script = static_cast<ModalScript*>(context);
  if (!script->steps_.empty()) {
    // Taken off the queue before it runs, so a second dialog opened from within this step gets the
    // next one.
    DialogStep step = std::move(script->steps_.front());
    script->steps_.pop_front();
    step(dialog);
  }
  // Posted, not sent, so the dialog's own loop handles it after this function returns. Steps that
  // ended their dialog fail the IsWindow test.
  if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void PumpDialog(HWND dialog) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Checked for each message, since an earlier one may have destroyed the dialog.
    // IsDialogMessageA turns keys such as Escape into dialog commands.
    if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void Key(HWND dialog, int virtualKey) {
  ui::SimulateKeyStroke(virtualKey);
  PumpDialog(dialog);
}

void Type(HWND dialog, int id, const std::string& text) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  PumpDialog(dialog);
  SendMessageA(field, EM_SETSEL, 0, -1);
  for (char c : text) {
    // Key codes of letters equal their capitals, so 'a' is sent as 'A'. Digits equal their
    // characters and pass unchanged; the minus sign needs the keypad key.
    ui::SimulateKeyStroke(c == '-' ? VK_SUBTRACT : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  PumpDialog(dialog);
}

// Entry 3 is reached by selecting 2 and pressing Down, entry 0 by selecting 1 and pressing Up.
void Choose(HWND dialog, int id, int entry) {
  HWND list = GetDlgItem(dialog, id);
  SetFocus(list);
  // From a neighbour, one step: the list reports the change as a user's.
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(entry == 0 ? 1 : entry - 1), 0);
  Key(dialog, entry == 0 ? VK_UP : VK_DOWN);
}

std::string TextOf(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string ListEntry(HWND dialog, int id, int entry) {
  const auto length = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, entry, 0);
  // An entry that does not exist yields a negative length.
  if (length < 0) return "<none>";
  // One byte more for the terminating zero.
  std::vector<char> text(static_cast<size_t>(length) + 1);
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

int ListCount(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
}

int ListSelection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

long TrackbarPosition(HWND dialog, int id) {
  return static_cast<long>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}
long TrackbarMin(HWND dialog, int id) {
  return static_cast<long>(SendDlgItemMessageA(dialog, id, TBM_GETRANGEMIN, 0, 0));
}
long TrackbarMax(HWND dialog, int id) {
  return static_cast<long>(SendDlgItemMessageA(dialog, id, TBM_GETRANGEMAX, 0, 0));
}

void SavePictureIfAsked(HWND window, const char* name) {
  const char* folder = std::getenv("LUMO_DIALOG_PICTURES");
  if (folder == nullptr || *folder == '\0') return;
  ui::SaveWindowPng(window, (std::filesystem::path(folder) / name).string());
}

}  // namespace lumo::controller_test
