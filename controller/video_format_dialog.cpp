// The Video Format dialog: picture size, colour depth, quality and zoom. Nothing is applied
// before OK, which hands the choice to the colour separation, has the destination described and
// accepted, and stores it.
#include "controller/video_format_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "colour/lumoclr.h"
#include "controller/controller_state.h"
#include "controller/dialog_resources.h"
#include "controller/export_guard.h"
#include "controller/hardware_information_box.h"
#include "controller/lumoplug.h"
#include "controller/settings_store.h"
#include "controller/size_classes.h"
#include "platform/base/resources.h"
#include "platform/ui/controls.h"

namespace lumo::controller {
namespace {

// Bounds both the size list and the classes array behind it: FillSizeList clamps the row count to
// this, so indexing classes by list entry stays inside the array.
constexpr int kMaxSizeEntries = 31;
// Marks a listed row that SizeClassOfRow could not classify. OnOk turns it into kSizeFull, so it
// never reaches DisplaySize.
constexpr int kNoClass = -1;
// Indexed by the running name in FillSizeList, not by the size class value.
constexpr const char* kSizeNames[] = {"VGA", "QVGA", "1/16 VGA", "CIF", "QCIF"};
// Floor that OnOk puts under biSizeImage: a header reporting 0 leaves with 4800, a larger size is
// kept.
constexpr uint32_t kSmallestImage = 4800;

// [language][ColorFormat]; the high-quality rows are chosen by the radios, not listed.
const char* const kDepthTexts[2][5] = {
    {" 8bit Gray Scale", "16bit Color", "16bit Color (High Quality)", "24bit Color",
     "24bit Color (High Quality)"},
    {
        // "　８ビット グレイスケール"
        "\x81\x40\x82\x57\x83\x72\x83\x62\x83\x67 "
        "\x83\x4F\x83\x8C\x83\x43\x83\x58\x83\x50\x81\x5B\x83\x8B",
        // "１６ビット カラー"
        "\x82\x50\x82\x55\x83\x72\x83\x62\x83\x67 \x83\x4A\x83\x89\x81\x5B",
        // "１６ビット カラー (高画質)"
        "\x82\x50\x82\x55\x83\x72\x83\x62\x83\x67 \x83\x4A\x83\x89\x81\x5B "
        "(\x8D\x82\x89\xE6\x8E\xBF)",
        // "２４ビット カラー"
        "\x82\x51\x82\x53\x83\x72\x83\x62\x83\x67 \x83\x4A\x83\x89\x81\x5B",
        // "２４ビット カラー (高画質)"
        "\x82\x51\x82\x53\x83\x72\x83\x62\x83\x67 \x83\x4A\x83\x89\x81\x5B "
        "(\x8D\x82\x89\xE6\x8E\xBF)",
    },
};
// The depth list's entries, by the colour format (high speed) they stand for.
constexpr uint16_t kListedDepths[] = {kColorFormatGray8, kColorFormatFast16, kColorFormatFast24};
// Runs parallel to kListedDepths: both are indexed by the depth list's selection, so an entry
// added to one needs its partner here.
constexpr uint16_t kDepthBits[] = {8, 16, 24};

// Lives on the stack of RunVideoFormatDialog, which blocks until the dialog ends. The window holds
// just a pointer to it in DWLP_USER.
struct FormatDialogState {
  std::array<int, kMaxSizeEntries> classes{};  // kNoClass for a row without one
  int entries = 0;
  // Set by FillSizeList on meeting a Double row. From then on names move down by one, and the zoom
  // rule treats the first two entries as unzoomable instead of one.
  bool doubleFlag = false;
  CSVideoFormat format{};
  CSVideoSource source{};
};

// Null until WM_INITDIALOG has stored the pointer. Windows sends some messages before that one, so
// the caller must check.
FormatDialogState* DialogStateOf(HWND dialog) {
  return reinterpret_cast<FormatDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void Enable(HWND dialog, int first, int second, bool enabled) {
  EnableWindow(GetDlgItem(dialog, first), enabled ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, second), enabled ? TRUE : FALSE);
}

// CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected, so callers that index with the
// result check for a negative value first.
int Selected(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Zooming chooses among sensor windows, so it means something only below the full field; with a
// Double row, CIF is always made from the full field.
void ApplyZoomRule(HWND dialog, const FormatDialogState& state, int entry) {
  // Without a Double row, entry 0 is locked and 1 upwards can zoom. With one, entries 0, 1 and 3
  // are locked while 2 and 4 can zoom. The size buttons in OnCommand pass the same answers as
  // fixed values, so change both together. A missing selection (-1) disables zooming.
  const int doubleFlag = state.doubleFlag ? 1 : 0;
  const bool enabled = entry > doubleFlag && !(state.doubleFlag && entry == 3);
  Enable(dialog, kZoomIn, kZoomOut, enabled);
}

void ApplyQualityRule(HWND dialog) {
  // Entry 0 is grey, which has no separate high-quality format, so the quality radios mean nothing
  // there.
  Enable(dialog, kHighQuality, kHighSpeed, Selected(dialog, kDepthList) != 0);
}

void FillSizeList(HWND dialog, FormatDialogState& state) {
  state.entries = std::clamp(GetNumberOfVideoSize(), 0, kMaxSizeEntries);
  // Kept across iterations on purpose: a row without a class repeats the name before it, and an
  // unclassified first row shows as "VGA".
  int name = 0;
  for (int i = 0; i < state.entries; ++i) {
    SizeTableEntry row{};
    GetCCDInformation(i, &row);
    const auto sizeClass = SizeClassOfRow(row);
    // Read before the switch, so a Double row shifts the rows after it but not itself. The table
    // must therefore list Double ahead of the sizes it renames: Double then Full gives "VGA" then
    // "QVGA", while Full alone gives "VGA".
    const int doubleFlag = state.doubleFlag ? 1 : 0;
    state.classes[i] = sizeClass ? *sizeClass : kNoClass;
    switch (state.classes[i]) {
      case kSizeDouble:
        state.doubleFlag = true;
        name = 0;
        break;
      case kSizeFull:
        name = doubleFlag;
        break;
      case kSizeHalf:
        name = 1 + doubleFlag;
        break;
      case kSizeQuarter:
        name = 2 + doubleFlag;
        break;
      case kSizeCif:
        name = 3;
        break;
      case kSizeQcif:
        name = 4;
        break;
      default:
        break;  // the previous entry's name
    }
    // The dimensions come from the row itself, so they are right for the entry even where the name
    // was carried over.
    const PictureSize size = PictureSizeOf(row);
    char text[64];
    std::snprintf(text, sizeof text, "%s (%3d x %3d)", kSizeNames[name], size.width, size.height);
    SendDlgItemMessageA(dialog, kSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// The high-speed and high-quality 16-bit formats share entry 1, since quality is shown by the
// radios. Anything that is neither grey nor 16-bit falls to entry 2.
int DepthEntryOf(uint16_t colorFormat) {
  if (colorFormat == kColorFormatGray8) return 0;
  if (colorFormat == kColorFormatFast16 || colorFormat == kColorFormatStill16) return 1;
  return 2;
}

void Open(HWND dialog, FormatDialogState& state) {
  // The high bit of GetKeyState means the key is down: the hardware information button stays
  // visible only if Shift is held while the dialog opens.
  if ((GetKeyState(VK_SHIFT) & 0x8000) == 0) ShowWindow(GetDlgItem(dialog, kMoreButton), SW_HIDE);
  FillSizeList(dialog, state);
  const int language = State().languageFlag != 0 ? 1 : 0;
  // The colour format itself picks the text, while the order of adding fixes the list position.
  // OnOk and DepthEntryOf depend on that order matching kListedDepths.
  for (uint16_t depth : kListedDepths) {
    SendDlgItemMessageA(dialog, kDepthList, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(kDepthTexts[language][depth]));
  }
  GetCSVideoFormat(&state.format);
  GetCSVideoSource(&state.source);
  const bool zoomIn = state.format.Zoom == 1;
  CheckDlgButton(dialog, kZoomIn, zoomIn);
  CheckDlgButton(dialog, kZoomOut, !zoomIn);
  const bool highQuality = state.format.HighQuality != 0;
  CheckDlgButton(dialog, kHighQuality, highQuality);
  CheckDlgButton(dialog, kHighSpeed, !highQuality);
  SendDlgItemMessageA(dialog, kDepthList, CB_SETCURSEL,
                      static_cast<WPARAM>(DepthEntryOf(state.format.ColorFormat)), 0);
  Enable(dialog, kHighQuality, kHighSpeed, state.format.ColorFormat != kColorFormatGray8);
  // Just the filled part is searched, because the rest of the array holds zeros rather than
  // kNoClass. A size that is not listed selects entry 0.
  const auto* classes = state.classes.begin();
  const auto* found = std::find(classes, classes + state.entries, state.format.DisplaySize);
  const int entry = found == classes + state.entries ? 0 : static_cast<int>(found - classes);
  SendDlgItemMessageA(dialog, kSizeList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the rule has to be applied by hand after a selection
  // made in code.
  ApplyZoomRule(dialog, state, entry);
  SetFocus(GetDlgItem(dialog, kSizeList));
}

// What the colour separation sees until the destination is described: the entry's own row, or
// with a split table and zooming out the whole-field row of that size.
void CopyProvisionalRow(const DeviceProfile& profile, int entry, int entries,
                        FormatDialogState& state) {
  // Expects DisplaySize, Zoom and HighQuality to be chosen already and the source to hold the
  // profile's full shutter bounds.
  CSVideoFormat& format = state.format;
  int row = entry;
  if (HasSplitTable(profile) && format.Zoom == 0) {
    const int displaySize = format.DisplaySize;
    // In a split table the whole-field rows follow the listed ones. With 5 entries, entry 2
    // becomes row 7; in high quality, Half or CIF takes row 5 and Quarter or QCIF row 6.
    row = entry + entries;
    if (format.HighQuality != 0) {
      if (displaySize == kSizeHalf || displaySize == kSizeCif) row = entries;
      if (displaySize == kSizeQuarter || displaySize == kSizeQcif) row = entries + 1;
    } else if (displaySize != kSizeFull) {
      // Halved from the profile, not from the source, so pressing OK again cannot halve twice.
      state.source.ShutterMin = profile.ShutterMin >> 1;
      state.source.ShutterMax = profile.ShutterMax >> 1;
    }
  }
  CopyRowIntoFormat(profile, row, format);
}

void OnOk(HWND dialog, FormatDialogState& state) {
  ControllerState& controller = State();
  // Read afresh so that fields this dialog does not set go back with their present values, not
  // those from when it opened.
  GetCSVideoFormat(&state.format);
  GetCSVideoSource(&state.source);
  const int entry = Selected(dialog, kSizeList);
  // Returning without EndDialog leaves the dialog open for another choice.
  if (entry < 0 || entry >= state.entries) return;
  const int depth = Selected(dialog, kDepthList);
  if (depth < 0 || depth >= static_cast<int>(std::size(kListedDepths))) return;

  CSVideoFormat& format = state.format;
  // A row without a class is searched for, and delivered, as Full.
  const int sizeClass = state.classes[entry] == kNoClass ? kSizeFull : state.classes[entry];
  format.DisplaySize = static_cast<uint16_t>(sizeClass);
  // Looked up by class, so for an unclassified row it can differ from the entry the user picked.
  format.SizeIndex = static_cast<uint16_t>(ClassRow(controller.profile, sizeClass));
  const bool highQuality = Checked(dialog, kHighQuality);
  const uint16_t listed = kListedDepths[depth];
  // Relies on each high-quality colour format being numbered directly after its high-speed one.
  // Grey stays as it is whatever the radio says.
  format.ColorFormat =
      highQuality && listed != kColorFormatGray8 ? static_cast<uint16_t>(listed + 1) : listed;
  format.BitCount = kDepthBits[depth];
  format.HighQuality = highQuality ? 1 : 0;
  format.Zoom = Checked(dialog, kZoomIn) ? 1 : 0;
  // Undoes any halving left by an earlier choice before CopyProvisionalRow decides whether this
  // one needs it.
  state.source.ShutterMin = controller.profile.ShutterMin;
  state.source.ShutterMax = controller.profile.ShutterMax;
  CopyProvisionalRow(controller.profile, entry, state.entries, state);
  // Must come before InitDestBIHeader, which describes the destination for the format now in
  // force.
  SetCSVideoFormat(&format);
  SetCSVideoSource(&state.source);

  // The controller describes the new destination, which also settles the camera row.
  BITMAPINFOHEADER& header = controller.destHeader;
  InitDestBIHeader(&header);
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1) return;
  if (CheckDestFormat(&header) == 0) return;
  // The header is a reference into the controller state, so the raised size is what the controller
  // keeps.
  header.biSizeImage = std::max(header.biSizeImage, kSmallestImage);
  // Reached once CheckDestFormat has accepted the header, so a refused format is not written to
  // the settings.
  SaveVideoFormat(format);
  EndDialog(dialog, 1);
}

void SelectSize(HWND dialog, int entry, bool zoomable, bool reapplyQuality) {
  // An index past the end of the list clears the selection, and OnOk then returns without applying
  // anything.
  SendDlgItemMessageA(dialog, kSizeList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  Enable(dialog, kZoomIn, kZoomOut, zoomable);
  if (reapplyQuality) ApplyQualityRule(dialog);
}

void OnCommand(HWND dialog, FormatDialogState& state, int id, WORD code) {
  switch (id) {
    case IDOK:
      OnOk(dialog, state);
      break;
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
    case kSizeList:
      if (code != CBN_SELCHANGE) break;
      ApplyZoomRule(dialog, state, Selected(dialog, kSizeList));
      ApplyQualityRule(dialog);
      break;
    case kVgaButton:
      SelectSize(dialog, 0, false, false);
      break;
    case kQvgaButton:
      SelectSize(dialog, 1, !state.doubleFlag, false);
      break;
    case kSixteenthButton:
      SelectSize(dialog, 2, true, true);
      break;
    case kCifButton:
      SelectSize(dialog, 3, !state.doubleFlag, true);
      break;
    case kQcifButton:
      SelectSize(dialog, 4, true, true);
      break;
    case kDepthList:
      if (code == CBN_SELCHANGE) ApplyQualityRule(dialog);
      break;
    case kZoomIn:
    case kZoomOut:
      if (code == BN_CLICKED) ApplyQualityRule(dialog);
      break;
    case kMoreButton:
      if (code == BN_CLICKED) ShowHardwareInformation(dialog);
      break;
    default:
      break;
  }
}

INT_PTR FormatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    Open(dialog, *reinterpret_cast<FormatDialogState*>(lParam));
    return FALSE;  // the focus is set
  }
  FormatDialogState* state = DialogStateOf(dialog);
  // FALSE hands the message to the dialog manager's default handling.
  if (state == nullptr || message != WM_COMMAND) return FALSE;
  OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
  return TRUE;
}

}  // namespace

INT_PTR RunVideoFormatDialog(HWND parent) {
  ControllerState& controller = State();
  // Refused before any window is created. DialogBoxParamA also returns -1 when it fails, so
  // callers see one failure value.
  if (!controller.IsOpen()) return -1;
  FormatDialogState state;
  const WORD id =
      controller.languageFlag != 0 ? kFormatDialogTemplateJapanese : kFormatDialogTemplate;
  return DialogBoxParamA(LumoThisModule(), MAKEINTRESOURCEA(id), parent, FormatDialogProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace lumo::controller

int32_t VideoFormatDialog(HWND parent) {
  // The -1 matches what RunVideoFormatDialog returns when the dialog cannot be shown.
  return lumo::controller::Guarded(
      -1, [&] { return static_cast<int32_t>(lumo::controller::RunVideoFormatDialog(parent)); });
}
