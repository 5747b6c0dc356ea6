/*
 * Shows the modal self-timer settings and hands the result back through the caller's
 * SelfTimerChoice. RunSelfTimerDialog loads the label format and passes a DialogState to the
 * dialog procedure, which keeps its address in the dialog's user data. The controls hold the
 * values while the dialog is open, and only OK copies them back.
 */
#include "twain/self_timer_dialog.h"

#include <string>

#include "platform/base/resources.h"
#include "twain/self_timer.h"
#include "twain/source_settings.h"

namespace lumo::twain {

namespace {

constexpr int kLabelChars = 31;
constexpr WPARAM kTickEvery = 3;

constexpr SelfTimerDialogTexts kEnglish{
    "Setting Self-Timer", "Sound Assist(&S)", "OK", "Cancel", "Arial", 8};
// The template keeps only a pointer to these items, so they need static storage.
constexpr auto kEnglishItems = SelfTimerDialogItems(kEnglish);

struct DialogState {
  SelfTimerChoice* choice;
  std::string labelFormat;
};

void ShowWait(HWND dialog, const DialogState& state) {
  const auto position =
      static_cast<int>(SendDlgItemMessageA(dialog, kWaitSlider, TBM_GETPOS, 0, 0));
  // The format "%ds" at position 3 gives "3s".
  SetDlgItemTextA(dialog, kWaitLabel, FillCount(state.labelFormat, position).c_str());
}

INT_PTR SelfTimerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // Messages that arrive before this find a null state, hence the null checks in the other
      // cases.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<DialogState*>(lParam);
      SendDlgItemMessageA(dialog, kWaitSlider, TBM_SETRANGE, TRUE,
                          MAKELONG(kMinTimerWait, kMaxTimerWait));
      SendDlgItemMessageA(dialog, kWaitSlider, TBM_SETTICFREQ, kTickEvery, 0);
      SendDlgItemMessageA(dialog, kWaitSlider, TBM_SETPOS, TRUE,
                          ValidTimerWait(state->choice->wait));
      CheckDlgButton(dialog, kSoundAssistBox,
                     state->choice->soundAssist ? BST_CHECKED : BST_UNCHECKED);
      ShowWait(dialog, *state);
      return TRUE;
    }
    case WM_HSCROLL:
      // The slider sends its moves as WM_HSCROLL with its own handle in lParam; other scroll
      // messages leave the label alone.
      if (state != nullptr && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kWaitSlider))
        ShowWait(dialog, *state);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && state != nullptr) {
        state->choice->wait = ValidTimerWait(
            static_cast<uint32_t>(SendDlgItemMessageA(dialog, kWaitSlider, TBM_GETPOS, 0, 0)));
        state->choice->soundAssist = IsDlgButtonChecked(dialog, kSoundAssistBox) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const LumoDialogTemplate kSelfTimerDialog = SelfTimerDialogTemplate(kEnglish, kEnglishItems);

bool RunSelfTimerDialog(HWND owner, HMODULE resources, SelfTimerChoice& choice) {
  char format[kLabelChars] = {};
  LoadStringA(resources, kWaitLabelFormat, format, sizeof format);
  // May live on the stack because DialogBoxParamA returns only once the dialog has closed. A
  // dialog that cannot be created gives a result other than IDOK, so the caller sees false and an
  // unchanged choice.
  DialogState state{&choice, format};
  return DialogBoxParamA(resources, MAKEINTRESOURCEA(kSelfTimerDialogTemplate), owner,
                         SelfTimerDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace lumo::twain
