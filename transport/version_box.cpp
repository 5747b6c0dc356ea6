/*
 * Runs a small modal dialog whose texts are completed as it opens. ShowVersionBox passes a context
 * to VersionBoxProc through DialogBoxParamA; on WM_INITDIALOG the procedure extends the version
 * line and replaces the notice with a loaded string. The number given to EndDialog becomes the
 * return value.
 */
#include "transport/version_box.h"

#include <cstring>
#include <iterator>

#include "platform/ui/controls.h"
#include "transport/transport_strings.h"

namespace lumo::transport {
namespace {

constexpr DWORD kBoxStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
constexpr DWORD kItemStyle = WS_CHILD | WS_VISIBLE;

const LumoDialogItem kVersionBoxItems[] = {
    {"BUTTON", IDOK, "OK", 0, 216, 7, 36, 14, kItemStyle | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"STATIC", kVersionLineId, "USB Plug-In for Vistrel Driver Version 1.33", 0, 7, 7, 203, 8,
     kItemStyle | SS_LEFT, 0},
    {"STATIC", IDC_STATIC, kNoticeText, 0, 7, 17, 151, 9, kItemStyle | SS_LEFT, 0},
};

// The version line's text is read back with at most this many characters.
constexpr int kVersionLineSize = 64;
constexpr char kVersionSuffix[] = " NX";

struct VersionBoxContext {
  StringLoader strings;
  bool japanese;
};

// Must run once per dialog, since each call appends again. GetDlgItemTextA stores at most 63
// characters and a terminator; with the suffix's 3 characters that makes 63 + 3 + 1 = 67 bytes,
// the size of line (64 + 4 - 1).
void AppendVersionSuffix(HWND dialog) {
  char line[kVersionLineSize + sizeof kVersionSuffix - 1] = "";
  GetDlgItemTextA(dialog, kVersionLineId, line, kVersionLineSize);
  std::strcat(line, kVersionSuffix);
  SetDlgItemTextA(dialog, kVersionLineId, line);
}

// The notice is the box's only item without an id.
void ShowNotice(HWND dialog, const VersionBoxContext& context) {
  const uint32_t id = context.japanese ? kNoticeJapaneseId : kNoticeId;
  char notice[kNoticeSize];
  // If the loader returns nothing, the template's kNoticeText stays on show.
  if (context.strings(id, notice, sizeof notice) > 0) SetDlgItemTextA(dialog, IDC_STATIC, notice);
}

INT_PTR VersionBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      AppendVersionSuffix(dialog);
      // lParam carries the context only in this message, so it is used here and not kept.
      ShowNotice(dialog, *reinterpret_cast<const VersionBoxContext*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const LumoDialogTemplate kVersionBoxTemplate = {
    .magic = LUMO_DIALOG_TEMPLATE_MAGIC,
    .style = kBoxStyle,
    .ex_style = 0,
    .x = 0,
    .y = 0,
    .cx = 259,
    .cy = 33,
    .caption = "USB Plug-In for Digital Camera Capture Driver",
    .point_size = 8,
    .font_face = "Arial",
    .item_count = static_cast<UINT>(std::size(kVersionBoxItems)),
    .items = kVersionBoxItems,
};

INT_PTR ShowVersionBox(HINSTANCE resources, HWND owner, StringLoader strings, bool japanese) {
  // The context can live on the stack because DialogBoxParamA returns only after the dialog has
  // ended.
  VersionBoxContext context{strings, japanese};
  return DialogBoxParamA(resources, MAKEINTRESOURCEA(kVersionBoxId), owner, VersionBoxProc,
                         reinterpret_cast<LPARAM>(&context));
}

}  // namespace lumo::transport
