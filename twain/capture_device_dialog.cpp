/*
 * Lets the user move a capture window to another accepted driver. RunCaptureDeviceDialog keeps the
 * shared state on its stack, and the dialog procedure stores its address in DWLP_USER for later
 * messages. OK runs Switch, which reconnects the window and updates the choice only once the new
 * driver is connected.
 */
#include "twain/capture_device_dialog.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/vfw/vfw.h"
#include "twain/resource_module.h"

namespace lumo::twain {

namespace {

constexpr UINT kCannotUseThisDevice = 19;

struct DeviceDialog {
  HWND capture;
  HWND driverText;
  CaptureDriverChoice* choice;
};

// Adds the entries in the order of accepted, and Switch turns a position back into a driver index
// the same way: with drivers 0 and 3 accepted, entry 1 means driver 3. The combo box must
// therefore not sort its entries.
void FillList(HWND dialog, const CaptureDriverChoice& choice) {
  for (size_t i = 0; i < choice.accepted.size(); ++i) {
    const std::string description = CaptureDriverDescription(choice.accepted[i]);
    SendDlgItemMessageA(dialog, kCaptureDeviceList, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(description.c_str()));
    if (choice.accepted[i] == choice.chosen)
      SendDlgItemMessageA(dialog, kCaptureDeviceList, CB_SETCURSEL, i, 0);
  }
}

void Switch(HWND dialog, DeviceDialog& state) {
  const LRESULT entry = SendDlgItemMessageA(dialog, kCaptureDeviceList, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative number when nothing is selected; the dialog then stays open.
  if (entry < 0 || static_cast<size_t>(entry) >= state.choice->accepted.size()) return;
  const uint8_t index = state.choice->accepted[static_cast<size_t>(entry)];
  // A capture window that no longer exists is handled like a failed connection.
  const bool usable = IsWindow(state.capture) != FALSE;
  if (usable) SendMessageA(state.capture, WM_CAP_DRIVER_DISCONNECT, 0, 0);
  if (!usable || !SendMessageA(state.capture, WM_CAP_DRIVER_CONNECT, index, 0)) {
    // Nothing is connected now: the user has to pick a driver that works.
    ShowErrorBox(dialog, kCannotUseThisDevice);
    // The disabled button also serves as the record of the failure: the IDCANCEL branch tests it
    // before closing.
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    return;
  }
  state.choice->chosen = index;
  state.choice->description = CaptureDriverDescription(index);
  SetWindowTextA(state.driverText, state.choice->description.c_str());
  EndDialog(dialog, 0);
}

INT_PTR DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the address, which is why that message takes the state
  // from lParam.
  auto* state = reinterpret_cast<DeviceDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      FillList(dialog, *reinterpret_cast<DeviceDialog*>(lParam)->choice);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Switch(dialog, *state);
        return TRUE;
      }
      // Escape and the close box too, unless a failed switch left nothing connected.
      if (LOWORD(wParam) == IDCANCEL) {
        if (IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunCaptureDeviceDialog(HWND owner, HWND capture, HWND driverText, CaptureDriverChoice& choice) {
  DeviceDialog state{capture, driverText, &choice};
  const INT_PTR result =
      DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(kCaptureDeviceDialogTemplate), owner,
                      DeviceDialogProc, reinterpret_cast<LPARAM>(&state));
  // A dialog that could not be created counts as cancelled.
  return result == 0 ? 0 : -1;
}

}  // namespace lumo::twain
