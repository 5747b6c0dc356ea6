// The Video Source dialog: exposure, white balance, gamma and sharpness, applied to the running
// picture as they change. OK stores them; Cancel puts back what the dialog started with.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "colour/lumoclr.h"
#include "controller/controller_state.h"
#include "controller/dialog_resources.h"
#include "controller/export_guard.h"
#include "controller/lumoplug.h"
#include "controller/settings_store.h"
#include "controller/size_classes.h"
#include "controller/video_format_dialog.h"
#include "platform/base/resources.h"
#include "platform/ui/controls.h"

namespace lumo::controller {
namespace {

// Sent by the frame conversion before each frame; shares its value with DM_SETDEFID, so the
// dialog always claims it.
constexpr UINT kFrameNotification = WM_USER + 1;
// These are the values held in IrisMode as well as the results of ExposureFromRadios, so a radio
// choice is stored without translation.
constexpr int32_t kIrisAuto = 1;
constexpr int32_t kIrisTarget = 2;
constexpr int32_t kIrisManual = 3;
// Compared with the global cfa in ApplyEnableRules; a match disables sharpness and, in high speed,
// green.
constexpr int32_t kBayerCfa = 768;

enum class Field { kBrightness, kShutter, kGain, kRed, kGreen, kBlue };

// Ties a source field to its trackbar and edit box, so that scrolling, typing and display share
// one path. isSigned decides how both the typed text and the 16-bit thumb position are read.
struct FieldControls {
  Field field;
  int trackbar;
  int edit;
  bool isSigned;
};

// The order matters: the shutter, gain and colour shortcuts below refer to rows by index.
constexpr FieldControls kFields[] = {
    {Field::kBrightness, kBrightnessTrackbar, kBrightnessEdit, false},
    {Field::kShutter, kShutterTrackbar, kShutterEdit, false},
    {Field::kGain, kGainTrackbar, kGainEdit, false},
    {Field::kRed, kRedTrackbar, kRedEdit, true},
    {Field::kGreen, kGreenTrackbar, kGreenEdit, true},
    {Field::kBlue, kBlueTrackbar, kBlueEdit, true},
};
constexpr const FieldControls& kShutterControls = kFields[1];
constexpr const FieldControls& kGainControls = kFields[2];
// The three values that automatic white balance drives: OnFrame refreshes them while it is on, and
// OnOk reads their edit boxes when it is off.
constexpr const FieldControls* kColourControls[] = {&kFields[3], &kFields[4], &kFields[5]};

// Ten times the gamma shown, in the order of kGammaTexts: entry 2 reads "1.8" and stores 18.
constexpr uint16_t kGammaValues[] = {10, 14, 18, 22};
// Any other gamma shows as the last entry.
constexpr int kFallbackGammaEntry = 3;

// [language][entry]
const char* const kGammaTexts[2][4] = {
    {"1.0", "1.4", "1.8 (standard)", "2.2"},
    {
        // "１．０"
        "\x82\x50\x81\x44\x82\x4F",
        // "１．４"
        "\x82\x50\x81\x44\x82\x53",
        // "１．８（標準）"
        "\x82\x50\x81\x44\x82\x57\x81\x69\x95\x57\x8F\x80\x81\x6A",
        // "２．２"
        "\x82\x51\x81\x44\x82\x51",
    },
};
// The list entry is stored directly as Sharpness, 0 for soft to 2 for hard, so reordering the
// texts changes what is saved.
const char* const kSharpnessTexts[2][3] = {
    {"soft", "standard", "hard"},
    {
        // "ソフト"
        "\x83\x5C\x83\x74\x83\x67",
        // "標準"
        "\x95\x57\x8F\x80",
        // "ハード"
        "\x83\x6E\x81\x5B\x83\x68",
    },
};

// 64 bits wide so that signed colours and unsigned bounds compare and subtract without wrapping.
struct Range {
  int64_t min;
  int64_t max;
};

// The working copy follows the picture and the user's changes. The starting copy is what Finish
// hands back, so Cancel restores it and OK first overwrites it. The format is the last one read
// successfully, used for the enable rules.
struct SourceDialogState {
  CSVideoSource working{};
  CSVideoSource starting{};
  CSVideoFormat format{};
};

// Null until WM_INITDIALOG stores the pointer; the dialog procedure tests for that.
SourceDialogState* DialogStateOf(HWND dialog) {
  return reinterpret_cast<SourceDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The capture path reads the handle from its own thread.
bool IsActive(HWND dialog) {
  return dialog != nullptr && __atomic_load_n(&hwndSourceDialog, __ATOMIC_ACQUIRE) == dialog;
}
// The release store pairs with the acquire loads of the handle: a thread that sees the handle also
// sees what was written before it. Setting null makes IsActive false, which switches off the
// handlers.
void SetActive(HWND dialog) { __atomic_store_n(&hwndSourceDialog, dialog, __ATOMIC_RELEASE); }

int64_t ValueOf(const CSVideoSource& source, Field field) {
  switch (field) {
    case Field::kBrightness:
      return source.Brightness;
    case Field::kShutter:
      return source.Shutter;
    case Field::kGain:
      return source.Gain;
    case Field::kRed:
      return source.Red;
    case Field::kGreen:
      return source.Green;
    case Field::kBlue:
      return source.Blue;
  }
  return 0;
}

// `value` lies in the field's range.
void Store(CSVideoSource& source, Field field, int64_t value) {
  // Brightness, shutter and gain are narrowed to 16 bits, so an unclamped 70000 would end up as
  // 4464. Callers pass the value through Clamp first.
  switch (field) {
    case Field::kBrightness:
      source.Brightness = static_cast<uint16_t>(value);
      break;
    case Field::kShutter:
      source.Shutter = static_cast<uint16_t>(value);
      break;
    case Field::kGain:
      source.Gain = static_cast<uint16_t>(value);
      break;
    case Field::kRed:
      source.Red = static_cast<int32_t>(value);
      break;
    case Field::kGreen:
      source.Green = static_cast<int32_t>(value);
      break;
    case Field::kBlue:
      source.Blue = static_cast<int32_t>(value);
      break;
  }
}

// Shutter and gain bounds travel inside the source, so the answer depends on which copy is passed
// and changes after a new format is chosen. The colours share the default range.
Range RangeOf(const CSVideoSource& source, Field field) {
  switch (field) {
    case Field::kBrightness:
      return {0, 255};
    case Field::kShutter:
      return {source.ShutterMin, source.ShutterMax};
    case Field::kGain:
      return {source.GainMin, source.GainMax};
    default:
      return {-100, 100};
  }
}

// The minimum wins when the bounds cross.
int64_t Clamp(int64_t value, Range range) {
  // With bounds {100, 10}, a value of 50 first drops to 10 and then rises to 100. std::clamp
  // requires ordered bounds and would be undefined here.
  return std::max(std::min(value, range.max), range.min);
}

// The step for a click beside the thumb or a Page key. Shutter and gain move an eighth of their
// range: 0 to 100 gives 12, and a range narrower than 8 gives 0.
int64_t PageOf(const CSVideoSource& source, Field field) {
  switch (field) {
    case Field::kBrightness:
      return 31;
    case Field::kShutter:
    case Field::kGain: {
      const Range range = RangeOf(source, field);
      return (range.max - range.min) / 8;
    }
    default:
      return 25;
  }
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Enable(HWND dialog, std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

// Neither call feeds back into Apply: TBM_SETPOS sends no WM_HSCROLL, and the text change raises
// no EN_KILLFOCUS. The detour through int32_t keeps the sign, so -5 is written as "-5".
void Show(HWND dialog, const FieldControls& controls, int64_t value) {
  SendDlgItemMessageA(dialog, controls.trackbar, TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
  SetDlgItemInt(dialog, controls.edit, static_cast<UINT>(static_cast<int32_t>(value)), TRUE);
}

void ShowFromWorking(HWND dialog, const SourceDialogState& state, const FieldControls& controls) {
  Show(dialog, controls, ValueOf(state.working, controls.field));
}

// Clamps, stores, shows and hands the working source to the running picture.
void Apply(HWND dialog, SourceDialogState& state, const FieldControls& controls, int64_t value) {
  // The clamped value is also what gets shown, so a typed brightness of 300 turns into 255 in the
  // edit box.
  value = Clamp(value, RangeOf(state.working, controls.field));
  Store(state.working, controls.field, value);
  Show(dialog, controls, value);
  // Passes the whole working source, so it must be current in every field, not just the one being
  // changed.
  SetCSVideoSource(&state.working);
}

// A field that does not read as a number reads as 0.
int64_t ReadField(HWND dialog, const FieldControls& controls) {
  // The result arrives as UINT even for signed text; casting it back to int32_t recovers -30 from
  // 4294967266.
  const UINT raw = GetDlgItemInt(dialog, controls.edit, nullptr, controls.isSigned ? TRUE : FALSE);
  return controls.isSigned ? int64_t{static_cast<int32_t>(raw)} : int64_t{raw};
}

// An empty or unreadable box counts as 0 before clamping, so an emptied shutter field ends at
// ShutterMin if that is above 0.
void ApplyTypedValue(HWND dialog, SourceDialogState& state, const FieldControls& controls) {
  Apply(dialog, state, controls, ReadField(dialog, controls));
}

void SetRanges(HWND dialog, const CSVideoSource& source) {
  for (const FieldControls& controls : kFields) {
    const Range range = RangeOf(source, controls.field);
    // The separate minimum and maximum messages take full-width values, where TBM_SETRANGE packs
    // both into 16 bits each. Only the second asks for a redraw, which avoids painting a half-set
    // range.
    SendDlgItemMessageA(dialog, controls.trackbar, TBM_SETRANGEMIN, FALSE,
                        static_cast<LPARAM>(range.min));
    SendDlgItemMessageA(dialog, controls.trackbar, TBM_SETRANGEMAX, TRUE,
                        static_cast<LPARAM>(range.max));
  }
}

// 1, 2 or 3 by the selected exposure radio; 0 when none is selected.
int32_t ExposureFromRadios(HWND dialog) {
  if (Checked(dialog, kExposureAuto)) return kIrisAuto;
  if (Checked(dialog, kExposureBrightness)) return kIrisTarget;
  if (Checked(dialog, kExposureManual)) return kIrisManual;
  return 0;
}

// The steps run from general to specific, and later ones override earlier ones: exposure mode,
// white balance, everything usable again, then the limits of format and camera. Moving a limit
// forward would let a general step enable its controls again. It reads the radios, so they must be
// set before the call.
void ApplyEnableRules(HWND dialog, SourceDialogState& state) {
  switch (ExposureFromRadios(dialog)) {
    case kIrisAuto:
      // In automatic exposure neither the brightness target nor shutter and gain are the user's to
      // set.
      Enable(dialog, {kBrightnessTrackbar, kBrightnessEdit}, false);
      Enable(dialog, {kShutterTrackbar, kShutterEdit, kGainTrackbar, kGainEdit}, false);
      break;
    case kIrisTarget:
      Enable(dialog, {kBrightnessTrackbar, kBrightnessEdit}, true);
      Enable(dialog, {kShutterTrackbar, kShutterEdit, kGainTrackbar, kGainEdit}, false);
      break;
    case kIrisManual:
      Enable(dialog, {kBrightnessTrackbar, kBrightnessEdit}, false);
      Enable(dialog, {kShutterTrackbar, kShutterEdit, kGainTrackbar, kGainEdit}, true);
      break;
    default:
      break;
  }
  // Covers the sliders and boxes only. The labels and the radios themselves are handled below, so
  // the user can always switch back from automatic unless the format is grey.
  const bool manualBalance = !Checked(dialog, kWhiteBalanceAuto);
  Enable(dialog, {kRedTrackbar, kRedEdit, kGreenTrackbar, kGreenEdit, kBlueTrackbar, kBlueEdit},
         manualBalance);
  // What the camera and the format rule out; the rest of these controls is otherwise usable,
  // so a format changed from this dialog is reflected both ways.
  Enable(dialog,
         {kWhiteBalanceGroup, kWhiteBalanceAuto, kWhiteBalanceManual, kRedLabel, kGreenLabel,
          kBlueLabel, kSharpnessGroup, kSharpnessList},
         true);
  CSVideoFormat format;
  // If the call returns 0, the format from the last successful read still decides the rules.
  if (GetCSVideoFormat(&format) != 0) state.format = format;
  // Takes gain away again even in manual exposure, where the switch above has just enabled it.
  if ((state.format.SizeFlags & kFixedGain) != 0) {
    Enable(dialog, {kGainTrackbar, kGainEdit}, false);
  }
  // Grey has no colour to balance, so the whole white balance section goes, including sliders that
  // manual balance enabled.
  if (state.format.ColorFormat == kColorFormatGray8) {
    Enable(
        dialog,
        {kWhiteBalanceGroup, kWhiteBalanceAuto, kWhiteBalanceManual, kRedLabel, kRedTrackbar,
         kRedEdit, kGreenLabel, kGreenTrackbar, kGreenEdit, kBlueLabel, kBlueTrackbar, kBlueEdit},
        false);
  }
  if (cfa == kBayerCfa) Enable(dialog, {kSharpnessList, kSharpnessGroup}, false);
  // Red and blue stay adjustable here; green is withheld only for this sensor in high speed.
  if (state.format.HighQuality == 0 && cfa == kBayerCfa) {
    Enable(dialog, {kGreenTrackbar, kGreenEdit, kGreenLabel}, false);
  }
}

int GammaEntryOf(uint16_t gamma) {
  // A gamma of 14 gives entry 1. An unlisted one such as 20 shows as entry 3, "2.2", and OK then
  // stores 22, because OnOk saves whatever entry is selected.
  const auto* found = std::find(std::begin(kGammaValues), std::end(kGammaValues), gamma);
  return found == std::end(kGammaValues) ? kFallbackGammaEntry
                                         : static_cast<int>(found - std::begin(kGammaValues));
}

// The array length is deduced from the text table, so a list cannot be filled past its end. The
// entries are selected by index and must keep the order in which they are added.
template <size_t N>
void FillList(HWND dialog, int id, const char* const (&texts)[N], int selected) {
  for (const char* text : texts) {
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Gives -1 when nothing is selected; callers then leave the stored setting alone.
int SelectedEntry(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

void Open(HWND dialog, SourceDialogState& state) {
  GetCSVideoSource(&state.working);
  // Taken before any control can change the working copy, since this is what Cancel puts back.
  state.starting = state.working;
  const int language = State().languageFlag != 0 ? 1 : 0;
  FillList(dialog, kGammaList, kGammaTexts[language], GammaEntryOf(state.working.Gamma));
  FillList(dialog, kSharpnessList, kSharpnessTexts[language], state.working.Sharpness);
  // Must precede ShowFromWorking: a trackbar forces its position into the current range, so a
  // value set earlier could be cut off at the old limits.
  SetRanges(dialog, state.starting);
  for (const FieldControls* controls : kColourControls) {
    // Puts a tick at 0, the neutral middle of the -100 to 100 colour range. The range has to
    // include 0 by then.
    SendDlgItemMessageA(dialog, controls->trackbar, TBM_SETTIC, 0, 0);
  }
  for (const FieldControls& controls : kFields) ShowFromWorking(dialog, state, controls);
  // An IrisMode outside the three known values checks no radio. ExposureFromRadios then returns 0,
  // and OnOk keeps the original mode.
  CheckDlgButton(dialog, kExposureAuto, state.working.IrisMode == kIrisAuto);
  CheckDlgButton(dialog, kExposureBrightness, state.working.IrisMode == kIrisTarget);
  CheckDlgButton(dialog, kExposureManual, state.working.IrisMode == kIrisManual);
  const bool autoBalance = state.working.AutoWhiteBalance == 1;
  CheckDlgButton(dialog, kWhiteBalanceAuto, autoBalance);
  CheckDlgButton(dialog, kWhiteBalanceManual, !autoBalance);
  ApplyEnableRules(dialog, state);
  SetFocus(GetDlgItem(dialog, IDOK));
  // Comes last so that notifications raised while the controls are being filled, or by the focus
  // change, find the dialog inactive and change nothing.
  SetActive(dialog);
}

// Shutter and gain respond in manual exposure and brightness in target mode. The colours are not
// checked here; ApplyEnableRules disables their sliders instead.
bool Reacts(HWND dialog, Field field) {
  switch (field) {
    case Field::kBrightness:
      return Checked(dialog, kExposureBrightness);
    case Field::kShutter:
    case Field::kGain:
      return Checked(dialog, kExposureManual);
    default:
      return true;
  }
}

void OnScroll(HWND dialog, SourceDialogState& state, WORD request, WORD position, HWND bar) {
  const int id = GetDlgCtrlID(bar);
  // Finds the field by the control that sent the message; a scroll from any other control is
  // ignored.
  const auto* controls = std::find_if(std::begin(kFields), std::end(kFields),
                                      [id](const FieldControls& c) { return c.trackbar == id; });
  if (controls == std::end(kFields) || !Reacts(dialog, controls->field)) return;
  const Range range = RangeOf(state.working, controls->field);
  // Starts from the stored value rather than the slider position, so steps build on what the
  // picture is using.
  int64_t value = ValueOf(state.working, controls->field);
  switch (request) {
    case TB_LINEUP:
      value -= 1;
      break;
    case TB_LINEDOWN:
      value += 1;
      break;
    case TB_PAGEUP:
      // No bounds check is needed in these steps because Apply clamps: a gain of 95 in 0 to 100
      // pages by 12 to 107 and is stored as 100.
      value -= PageOf(state.working, controls->field);
      break;
    case TB_PAGEDOWN:
      value += PageOf(state.working, controls->field);
      break;
    case TB_TOP:
      value = range.min;
      break;
    case TB_BOTTOM:
      value = range.max;
      break;
    // The same bits 0xFFE2 mean -30 for a colour but 65506 for an unsigned field.
    case TB_THUMBTRACK:
      // The notification carries 16 bits: the colours' are signed.
      value = controls->isSigned ? int64_t{static_cast<int16_t>(position)} : int64_t{position};
      break;
    // The end of a drag or key press lands here. The value has already been stored by then, so it
    // is simply applied again.
    default:
      break;
  }
  Apply(dialog, state, *controls, value);
}

void OnFrame(HWND dialog, SourceDialogState& state) {
  CSVideoSource latest;
  if (GetCSVideoSource(&latest) == 0) return;
  // Taking over the whole source keeps the working copy in step with automatic changes; a later
  // Apply would otherwise send outdated shutter, gain or colour values back.
  state.working = latest;
  // In manual exposure these fields belong to the user, and rewriting them on each frame would
  // wipe out a number being typed.
  if (state.working.IrisMode != kIrisManual) {
    ShowFromWorking(dialog, state, kShutterControls);
    ShowFromWorking(dialog, state, kGainControls);
  }
  if (state.working.AutoWhiteBalance == 1) {
    for (const FieldControls* controls : kColourControls) {
      ShowFromWorking(dialog, state, *controls);
    }
  }
}

// The format dialog may have chosen a camera row with other exposure bounds; the dialog and
// what Cancel restores follow them.
void OpenFormatDialog(HWND dialog, SourceDialogState& state) {
  // Cancel (0) and failure (-1) leave this dialog as it was.
  if (RunVideoFormatDialog(dialog) != 1) return;
  CSVideoSource chosen;
  if (GetCSVideoSource(&chosen) == 0) return;
  // The starting copy needs the new bounds too, because Finish sends it on Cancel and would
  // otherwise bring back those of the former camera row. Only the bounds are copied, so Cancel
  // still restores the original settings.
  for (CSVideoSource* source : {&state.working, &state.starting}) {
    source->ShutterMin = chosen.ShutterMin;
    source->ShutterMax = chosen.ShutterMax;
    source->GainMin = chosen.GainMin;
    source->GainMax = chosen.GainMax;
  }
  // New ranges go in before the values are shown again, for the same reason as in Open. The enable
  // rules follow because the new format may be grey or have fixed gain.
  SetRanges(dialog, state.working);
  for (const FieldControls& controls : kFields) ShowFromWorking(dialog, state, controls);
  ApplyEnableRules(dialog, state);
}

// Hands back the source the dialog started with (after OK, the confirmed one) and ends.
void Finish(HWND dialog, SourceDialogState& state, INT_PTR code) {
  // The order matters: the source goes out first, then the dialog is marked inactive, and only
  // then does it end. Otherwise WM_DESTROY or a late EN_KILLFOCUS would still count as live and
  // act on the source again.
  SetCSVideoSource(&state.starting);
  SetActive(nullptr);
  EndDialog(dialog, code);
}

void OnOk(HWND dialog, SourceDialogState& state) {
  // Enter leaves the focus where it is: a value still being typed counts as entered.
  const HWND focus = GetFocus();
  for (const FieldControls& controls : kFields) {
    // Only the focused box is applied, since the others were already applied when they lost the
    // focus.
    if (focus != nullptr && GetDlgItem(dialog, controls.edit) == focus) {
      ApplyTypedValue(dialog, state, controls);
    }
  }
  if (const int32_t mode = ExposureFromRadios(dialog); mode != 0) state.working.IrisMode = mode;
  state.working.AutoWhiteBalance = Checked(dialog, kWhiteBalanceAuto) ? 1 : 0;
  // With manual balance the boxes are the final word on the colours. With automatic balance they
  // are skipped, leaving the values last taken from the picture.
  if (state.working.AutoWhiteBalance == 0) {
    for (const FieldControls* controls : kColourControls) {
      Store(state.working, controls->field,
            Clamp(ReadField(dialog, *controls), RangeOf(state.working, controls->field)));
    }
  }
  if (const int sharpness = SelectedEntry(dialog, kSharpnessList); sharpness >= 0) {
    state.working.Sharpness = sharpness;
  }
  if (const int gamma = SelectedEntry(dialog, kGammaList);
      gamma >= 0 && gamma < static_cast<int>(std::size(kGammaValues))) {
    state.working.Gamma = kGammaValues[gamma];
  }
  SaveVideoSource(state.working);
  // Makes the confirmed settings the ones Finish hands back; without this line OK would save the
  // changes but return the picture to its old state.
  state.starting = state.working;
  Finish(dialog, state, IDOK);
}

void OnCommand(HWND dialog, SourceDialogState& state, int id, WORD code) {
  switch (id) {
    case IDOK:
      OnOk(dialog, state);
      return;
    case IDCANCEL:
      Finish(dialog, state, 0);
      return;
    case kExposureAuto:
    case kExposureBrightness:
    case kExposureManual:
      if (code != BN_CLICKED) return;
      // The working mode changes only when a radio is actually checked, so 0 is never stored as a
      // mode.
      if (const int32_t mode = ExposureFromRadios(dialog); mode != 0) {
        state.working.IrisMode = mode;
      }
      ApplyEnableRules(dialog, state);
      SetCSVideoSource(&state.working);
      return;
    case kWhiteBalanceAuto:
    case kWhiteBalanceManual:
      if (code != BN_CLICKED) return;
      ApplyEnableRules(dialog, state);
      // The picture is updated at once, but the choice is saved only by OK.
      state.working.AutoWhiteBalance = Checked(dialog, kWhiteBalanceAuto) ? 1 : 0;
      SetCSVideoSource(&state.working);
      return;
    case kGammaList:
      if (code != CBN_SELCHANGE) return;
      if (const int entry = SelectedEntry(dialog, kGammaList);
          entry >= 0 && entry < static_cast<int>(std::size(kGammaValues))) {
        state.working.Gamma = kGammaValues[entry];
        SetCSVideoSource(&state.working);
      }
      return;
    case kSharpnessList:
      if (code != CBN_SELCHANGE) return;
      if (const int entry = SelectedEntry(dialog, kSharpnessList); entry >= 0) {
        state.working.Sharpness = entry;
        SetCSVideoSource(&state.working);
      }
      return;
    case kVideoFormatButton:
      if (code == BN_CLICKED) OpenFormatDialog(dialog, state);
      return;
    default:
      break;
  }
  // Typed numbers are applied on leaving the box, not on each keystroke. With a minimum of 50,
  // typing 120 would otherwise be clamped to 50 after the first digit.
  if (code != EN_KILLFOCUS) return;
  for (const FieldControls& controls : kFields) {
    if (controls.edit == id) ApplyTypedValue(dialog, state, controls);
  }
}

INT_PTR SourceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Open runs, because filling the controls can already send messages that look
    // the state up.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    Open(dialog, *reinterpret_cast<SourceDialogState*>(lParam));
    return FALSE;  // the focus is set
  }
  SourceDialogState* state = DialogStateOf(dialog);
  // Messages that arrive before WM_INITDIALOG have no state yet and go to default handling.
  if (state == nullptr) return FALSE;
  // Once OK or Cancel has run, late notifications (a field losing the focus as the dialog goes,
  // a frame already on its way) must not undo what they did.
  const bool active = IsActive(dialog);
  switch (message) {
    case kFrameNotification:
      if (active) OnFrame(dialog, *state);
      return TRUE;
    case WM_HSCROLL:
      if (active) {
        OnScroll(dialog, *state, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      }
      return TRUE;
    case WM_COMMAND:
      // Commands are claimed even when inactive, so a late one is swallowed rather than passed on.
      if (active) OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      // Taken down without OK or Cancel (its owner went): as Cancel.
      if (active) {
        SetCSVideoSource(&state->starting);
        SetActive(nullptr);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int32_t ShowSourceDialog(HWND parent) {
  ControllerState& state = State();
  // One dialog at a time, and only on a running picture.
  if (!state.IsOpen() || IsWindow(__atomic_load_n(&hwndSourceDialog, __ATOMIC_ACQUIRE))) return -1;
  // Stays valid for the dialog's whole life because DialogBoxParamA does not return until the
  // dialog has ended.
  SourceDialogState dialogState;
  const WORD id = state.languageFlag != 0 ? kSourceDialogTemplateJapanese : kSourceDialogTemplate;
  // Yields IDOK after OK, 0 after Cancel, and -1 if the dialog could not be created.
  return static_cast<int32_t>(DialogBoxParamA(LumoThisModule(), MAKEINTRESOURCEA(id), parent,
                                              SourceDialogProc,
                                              reinterpret_cast<LPARAM>(&dialogState)));
}

}  // namespace
}  // namespace lumo::controller

int32_t VideoSourceDialog(HWND parent) {
  // Uses the same -1 that ShowSourceDialog returns when the controller is not open or a source
  // dialog already exists.
  return lumo::controller::Guarded(-1, [&] { return lumo::controller::ShowSourceDialog(parent); });
}
