// The sound reaction settings, dialog 130: the microphone gain and the two thresholds, changed
// live on the level meter with a meter and a test picture to try them; Cancel puts them back.
#pragma once

#include <array>
#include <cstddef>

#include "platform/base/message_box.h"
#include "platform/base/modules.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace lumo::twain {

inline constexpr WORD kSoundReactionDialogTemplate = 130;
inline constexpr int kGainSlider = 1026;
inline constexpr int kLowSlider = 1027;   // green to yellow
inline constexpr int kHighSlider = 1032;  // yellow to red
inline constexpr int kGainLabel = 1028;
inline constexpr int kLowLabel = 1036;
inline constexpr int kLowEndLabel = 1039;  // the left end of the high slider
inline constexpr int kHighLabel = 1040;
inline constexpr int kHighEndLabel = 1037;  // the right end of the low slider
inline constexpr int kLowMarker = 1030;
inline constexpr int kHighMarker = 1031;
inline constexpr int kTestPictureFirst = 1041;
inline constexpr int kTestPictureSecond = 1042;
inline constexpr int kSliderGroup = 1043;
inline constexpr WORD kLowMarkerIcon = 131;
inline constexpr WORD kHighMarkerIcon = 963;
inline constexpr WORD kTestPictureIconFirst = 967;
inline constexpr WORD kTestPictureIconSecond = 968;
inline constexpr int kDialogMeterWidth = 257;
inline constexpr int kDialogMeterHeight = 15;
inline constexpr int kDialogMeterY = 30;

// 0 for OK, 1 for Cancel or the close box (the previous gain and thresholds restored); -1 when
// the dialog cannot be made. Only while the main window's sound reaction is off, as the dialog
// has the process's one level meter; the caller switches the live preview off around it.
int RunSoundReactionDialog(HWND owner, HMODULE resources);

// The template in a language's texts (ANSI code page bytes).
struct SoundReactionDialogTexts {
  const char* caption;
  const char* gain;
  const char* low;
  const char* high;
  const char* noteFirst;
  const char* noteSecond;
  const char* noteThird;
  const char* ok;
  const char* cancel;
  const char* font;
  WORD pointSize;
};

inline constexpr size_t kSoundReactionDialogItemCount = 24;

constexpr std::array<LumoDialogItem, kSoundReactionDialogItemCount> SoundReactionDialogItems(
    const SoundReactionDialogTexts& t) {
  constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
  constexpr DWORD kNumber = WS_VISIBLE | SS_CENTER;
  constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_NOTICKS;
  return {{
      {"BUTTON", kSliderGroup, nullptr, 0, 7, 4, 176, 118, WS_VISIBLE | BS_GROUPBOX, 0},
      {"STATIC", IDC_STATIC, t.gain, 0, 14, 14, 110, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kGainSlider, nullptr, 0, 26, 24, 110, 14, kSlider, 0},
      {"STATIC", kGainLabel, "1.0", 0, 138, 27, 20, 8, WS_VISIBLE | SS_RIGHT, 0},
      {"STATIC", IDC_STATIC, "X", 0, 160, 27, 10, 8, kLabel, 0},
      {"STATIC", IDC_STATIC, t.low, 0, 14, 46, 100, 8, kLabel, 0},
      {"STATIC", kLowLabel, "20", 0, 140, 46, 20, 8, kNumber, 0},
      {"STATIC", IDC_STATIC, "0", 0, 12, 59, 14, 8, kNumber, 0},
      {TRACKBAR_CLASSA, kLowSlider, nullptr, 0, 26, 56, 110, 14, kSlider, 0},
      {"STATIC", kHighEndLabel, "35", 0, 138, 59, 18, 8, kNumber, 0},
      {"STATIC", IDC_STATIC, t.high, 0, 14, 80, 100, 8, kLabel, 0},
      {"STATIC", kHighLabel, "35", 0, 140, 80, 20, 8, kNumber, 0},
      {"STATIC", kLowEndLabel, "20", 0, 8, 93, 18, 8, kNumber, 0},
      {TRACKBAR_CLASSA, kHighSlider, nullptr, 0, 26, 90, 110, 14, kSlider, 0},
      {"STATIC", IDC_STATIC, "127", 0, 138, 93, 18, 8, kNumber, 0},
      {"STATIC", kLowMarker, nullptr, kLowMarkerIcon, 200, 0, 10, 21, WS_VISIBLE | SS_ICON, 0},
      {"STATIC", kHighMarker, nullptr, kHighMarkerIcon, 200, 30, 10, 21, WS_VISIBLE | SS_ICON, 0},
      {"STATIC", kTestPictureFirst, nullptr, kTestPictureIconFirst, 200, 60, 21, 21,
       WS_VISIBLE | SS_ICON, 0},
      {"STATIC", kTestPictureSecond, nullptr, kTestPictureIconSecond, 200, 60, 21, 21, SS_ICON, 0},
      {"STATIC", IDC_STATIC, t.noteFirst, 0, 232, 58, 130, 8, kLabel, 0},
      {"STATIC", IDC_STATIC, t.noteSecond, 0, 232, 68, 130, 8, kLabel, 0},
      {"STATIC", IDC_STATIC, t.noteThird, 0, 232, 78, 130, 8, kLabel, 0},
      {"BUTTON", IDOK, t.ok, 0, 258, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
      {"BUTTON", IDCANCEL, t.cancel, 0, 314, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
       0},
  }};
}

constexpr LumoDialogTemplate SoundReactionDialogTemplate(
    const SoundReactionDialogTexts& t,
    const std::array<LumoDialogItem, kSoundReactionDialogItemCount>& items) {
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
          0,
          0,
          0,
          371,
          126,
          t.caption,
          t.pointSize,
          t.font,
          static_cast<UINT>(items.size()),
          items.data()};
}

// The data source's own, in English.
extern const LumoDialogTemplate kSoundReactionDialog;

}  // namespace lumo::twain
