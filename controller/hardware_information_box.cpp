/*
 * Shows the transport's hardware report in a modal box, whose procedure fetches the text once,
 * while the box is being set up.
 */
#include "controller/hardware_information_box.h"

#include "controller/controller_state.h"
#include "controller/dialog_resources.h"
#include "controller/lumoplug.h"
#include "platform/base/resources.h"

namespace lumo::controller {
namespace {

// The report is shown cut to what fits this buffer.
constexpr uint32_t kReportSize = 128;

INT_PTR HardwareBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      char report[kReportSize];
      GetHardwareInfo(report, sizeof report);
      // GetHardwareInfo clears the buffer before asking the transport, so a transport without the
      // query shows an empty text. The last byte is forced to zero in case the report fills all
      // 128.
      report[kReportSize - 1] = '\0';
      SetDlgItemTextA(box, kHardwareText, report);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowHardwareInformation(HWND parent) {
  // Any nonzero flag selects the Japanese template.
  const WORD id = State().languageFlag != 0 ? kHardwareBoxTemplateJapanese : kHardwareBoxTemplate;
  DialogBoxParamA(LumoThisModule(), MAKEINTRESOURCEA(id), parent, HardwareBoxProc, 0);
}

}  // namespace lumo::controller
