/*
 * Runs the modal dialog that tunes the level meter's gain and two thresholds while the meter is
 * listening. RunSoundReactionDialog keeps a DialogState on its stack and hands its address to
 * WM_INITDIALOG, which stores it in DWLP_USER for the later messages. Slider moves go straight to
 * the meter; thresholds are then read back, so the labels and markers show what it holds. The
 * meter's own notifications swap two test pictures. OK therefore only closes, while Cancel writes
 * back the values saved at opening.
 */
#include "twain/sound_reaction_dialog.h"

#include <algorithm>
#include <string>

#include "levelmeter/audiogauge.h"
#include "twain/sound_reaction.h"
#include "twain/source_settings.h"

namespace lumo::twain {

namespace {

constexpr SoundReactionDialogTexts kEnglish{"Setting of Sound Rection",
                                            "Mic reception (&M)",
                                            "Green to Yellow (&G)",
                                            "&Yellow to Red (&Y)",
                                            "1.Over red level. ",
                                            "2.After, under green level.",
                                            "3.Take a picture.",
                                            "OK",
                                            "Cancel",
                                            "Arial",
                                            8};
// A named array of static storage, because the template keeps only items.data() and a temporary
// would leave it dangling.
constexpr auto kEnglishItems = SoundReactionDialogItems(kEnglish);

constexpr int kLevelTop = 127;
constexpr int kMarkerTipX = 7;
constexpr int kLowMarkerY = -3;
constexpr int kHighMarkerY = 46;

// `working` follows the sliders; `saved` and `savedGain` stay as Open read them, for Cancel.
// `armed` is set by a loud notification and cleared by the quiet one that follows.
struct DialogState {
  LevelEventValues working{};
  LevelEventValues saved{};
  float savedGain = 1.0f;
  int meterX = 0;
  bool armed = false;
  bool secondShown = false;
};

// Null until WM_INITDIALOG has stored the pointer; Windows sends some messages, such as
// WM_SETFONT, before that.
DialogState* StateOf(HWND dialog) {
  return reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void SetNumber(HWND dialog, int id, int value) {
  SetDlgItemTextA(dialog, id, std::to_string(value).c_str());
}

void ShowGain(HWND dialog, int tenths) {
  // Built from integers so that no float rounding shows: 23 tenths become "2" and "3", shown as
  // 2.3.
  const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  SetDlgItemTextA(dialog, kGainLabel, text.c_str());
}

int SliderPosition(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

void MoveMarker(HWND dialog, int id, int x, int y) {
  SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ShowThresholds(HWND dialog, const DialogState& state) {
  const int low = state.working.LevelLow;
  const int high = state.working.LevelHigh;
  SetNumber(dialog, kLowLabel, low);
  SetNumber(dialog, kLowEndLabel, low);
  SetNumber(dialog, kHighLabel, high);
  SetNumber(dialog, kHighEndLabel, high);
  // The meter is two pixels per level; the markers' tips sit on the thresholds.
  MoveMarker(dialog, kLowMarker, state.meterX + low * 2 - kMarkerTipX, kLowMarkerY);
  // With the meter at x = 240, a threshold of 35 puts the marker's left edge at 240 + 70 - 7 =
  // 303.
  MoveMarker(dialog, kHighMarker, state.meterX + high * 2 - kMarkerTipX, kHighMarkerY);
}

// Centred between the slider group and the right edge.
int MeterX(HWND dialog) {
  RECT group{};
  GetWindowRect(GetDlgItem(dialog, kSliderGroup), &group);
  POINT right{group.right, group.top};
  // GetWindowRect answers in screen coordinates, so the group's right edge must be converted
  // before it is compared with the client width.
  ScreenToClient(dialog, &right);
  RECT client{};
  GetClientRect(dialog, &client);
  // Half of the spare room goes on each side: a group ending at 270 in a client 557 wide leaves
  // 557 - 270 - 257 = 30, so the meter starts at 285.
  return right.x + (client.right - right.x - kDialogMeterWidth) / 2;
}

void Open(HWND dialog, DialogState& state) {
  state.meterX = MeterX(dialog);
  lmCreateLevelMeter(dialog, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE, state.meterX, kDialogMeterY,
                     kDialogMeterWidth, kDialogMeterHeight, 0);
  lmGetEventValue(&state.working);
  lmGetEventValue(&state.saved);
  state.savedGain = lmGetLevelVal();
  lmSetCallBackMessage(dialog, kLevelMeterNotification);
  lmMonitor(1);

  // Clamped for the slider alone. The meter keeps its gain until the slider moves, and savedGain
  // stays unclamped so that Cancel restores it exactly.
  const int gain = std::clamp(static_cast<int>(ReceptionFromGain(state.savedGain)),
                              static_cast<int>(kMinReception), static_cast<int>(kMaxReception));
  SendDlgItemMessageA(dialog, kGainSlider, TBM_SETRANGE, TRUE,
                      MAKELONG(kMinReception, kMaxReception));
  SendDlgItemMessageA(dialog, kGainSlider, TBM_SETPOS, TRUE, gain);
  ShowGain(dialog, gain);
  // Each threshold slider ends where the other one stands, so the two may meet but not cross. The
  // range is set before the position because a trackbar limits a position to its current range.
  SendDlgItemMessageA(dialog, kLowSlider, TBM_SETRANGE, TRUE, MAKELONG(0, state.working.LevelHigh));
  SendDlgItemMessageA(dialog, kLowSlider, TBM_SETPOS, TRUE, state.working.LevelLow);
  SendDlgItemMessageA(dialog, kHighSlider, TBM_SETRANGE, TRUE,
                      MAKELONG(state.working.LevelLow, kLevelTop));
  SendDlgItemMessageA(dialog, kHighSlider, TBM_SETPOS, TRUE, state.working.LevelHigh);
  ShowThresholds(dialog, state);
}

// The position is asked from the control instead of taken from wParam, as WM_HSCROLL carries it
// there only for some scroll codes.
void SliderMoved(HWND dialog, HWND slider, DialogState& state) {
  if (slider == GetDlgItem(dialog, kGainSlider)) {
    const int tenths = SliderPosition(dialog, kGainSlider);
    lmSetLevelVal(static_cast<float>(tenths) / 10.0f);
    ShowGain(dialog, tenths);
    return;
  }
  if (slider == GetDlgItem(dialog, kLowSlider)) {
    state.working.LevelLow = static_cast<uint16_t>(SliderPosition(dialog, kLowSlider));
    lmSetEventValue(&state.working, kLevelLowBit);
    // The other slider's limit moves along: with low raised to 30, high can no longer be dragged
    // below 30.
    SendDlgItemMessageA(dialog, kHighSlider, TBM_SETRANGEMIN, TRUE, state.working.LevelLow);
  } else if (slider == GetDlgItem(dialog, kHighSlider)) {
    state.working.LevelHigh = static_cast<uint16_t>(SliderPosition(dialog, kHighSlider));
    lmSetEventValue(&state.working, kLevelHighBit);
    SendDlgItemMessageA(dialog, kLowSlider, TBM_SETRANGEMAX, TRUE, state.working.LevelHigh);
  } else {
    return;
  }
  // What the meter holds now, should it have refused a value.
  lmGetEventValue(&state.working);
  ShowThresholds(dialog, state);
}

// Only a loud notification followed by a quiet one swaps the pictures. Loud, loud, quiet gives one
// swap, and a second quiet does nothing because the first disarmed it.
void TryTheShutter(HWND dialog, WPARAM code, DialogState& state) {
  if (code == kLevelEnteredLoud) {
    state.armed = true;
  } else if (code == kLevelEnteredQuiet && state.armed) {
    state.secondShown = !state.secondShown;
    ShowWindow(GetDlgItem(dialog, kTestPictureFirst), state.secondShown ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kTestPictureSecond), state.secondShown ? SW_SHOW : SW_HIDE);
    state.armed = false;
  }
}

INT_PTR SoundReactionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      // Stored before Open, so that messages arriving while the controls and the meter are set up
      // already find the state.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      Open(dialog, *reinterpret_cast<DialogState*>(lParam));
      return TRUE;
    case WM_HSCROLL:
      if (state != nullptr) SliderMoved(dialog, reinterpret_cast<HWND>(lParam), *state);
      return TRUE;
    case kLevelMeterNotification:
      if (state != nullptr) TryTheShutter(dialog, wParam, *state);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL && state != nullptr) {
        // The mask names all four values, so the whole saved set goes back, not just the two
        // thresholds the sliders change.
        lmSetEventValue(&state->saved, kLevelMinBit | kLevelLowBit | kLevelHighBit | kLevelMaxBit);
        lmSetLevelVal(state->savedGain);
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // EndDialog leads here for OK and Cancel alike, so the process's one meter is released
      // whichever way the dialog closes.
      lmDestroyLevelMeter();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const LumoDialogTemplate kSoundReactionDialog =
    SoundReactionDialogTemplate(kEnglish, kEnglishItems);

int RunSoundReactionDialog(HWND owner, HMODULE resources) {
  DialogState state;
  const INT_PTR result =
      DialogBoxParamA(resources, MAKEINTRESOURCEA(kSoundReactionDialogTemplate), owner,
                      SoundReactionDialogProc, reinterpret_cast<LPARAM>(&state));
  // Only the two codes given to EndDialog pass through; any other result means the dialog did not
  // run.
  return result == 0 || result == 1 ? static_cast<int>(result) : -1;
}

}  // namespace lumo::twain
