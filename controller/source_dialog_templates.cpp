// The Video Source dialog's templates: one layout, English and Japanese texts.
#include <array>

#include "controller/dialog_resources.h"
#include "platform/ui/controls.h"

namespace lumo::controller {
namespace {

// Holds what differs between the languages. kJapanese fills the fields by position, and as nearly
// all are plain strings, a field moved or inserted here would shift its texts without a compile
// error.
struct SourceDialogTexts {
  const char* caption;
  const char* fontFace;
  // Goes with fontFace; both take effect through DS_SETFONT in the dialog style.
  WORD pointSize;
  const char* ok;
  const char* cancel;
  const char* brightnessGroup;
  const char* exposureAuto;
  const char* exposureBrightness;
  const char* exposureManual;
  const char* shutter;
  const char* gain;
  const char* whiteBalanceGroup;
  const char* whiteBalanceAuto;
  const char* whiteBalanceManual;
  const char* red;
  const char* green;
  const char* blue;
  const char* gammaGroup;
  const char* sharpnessGroup;
  const char* videoFormat;
};

// Base of the control styles below. The Video format button does not use it, as it must lack
// WS_VISIBLE.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kShown | BS_GROUPBOX;
// WS_GROUP opens a radio group that runs until the next control with WS_GROUP; pressing one button
// clears the others in it. The buttons after the first therefore use kRadio, and the first
// trackbar after each set carries WS_GROUP to end the group.
constexpr DWORD kFirstRadio = kShown | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = kShown | BS_AUTORADIOBUTTON;
// A label cannot take the focus, so its access key moves on to the next control that can. Each
// label must stay directly before its slider.
constexpr DWORD kLabel = kShown | SS_LEFT;
// Ticks appear below the slider; the brightness, shutter and gain sliders add TBS_NOTICKS, while
// the three colour sliders keep them.
constexpr DWORD kSlider = kShown | TBS_HORZ | TBS_BOTTOM | WS_TABSTOP;
// ES_AUTOHSCROLL lets typing go on past the visible width of the narrow box.
constexpr DWORD kField = kShown | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// The user can pick an entry but not type one. The heights of 70 and 60 given to these lists
// include the dropped-down part; the closed box is lower.
constexpr DWORD kList = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP;

// The tab order runs through the exposure radios, then each slider after its label.
constexpr std::array<LumoDialogItem, 31> SourceItems(const SourceDialogTexts& t) {
  // The four numbers before the style are left, top, width and height in dialog units. The array
  // size must equal the number of entries: a surplus entry does not compile, but a missing one
  // would leave a zeroed item that SourceTemplate still counts.
  return {{
      {"BUTTON", IDC_STATIC, t.brightnessGroup, 0, 7, 4, 152, 104, kGroupBox, 0},
      {"BUTTON", kExposureAuto, t.exposureAuto, 0, 14, 16, 60, 10, kFirstRadio, 0},
      {"BUTTON", kExposureBrightness, t.exposureBrightness, 0, 14, 32, 48, 10, kRadio, 0},
      {"BUTTON", kExposureManual, t.exposureManual, 0, 14, 50, 60, 10, kRadio, 0},
      {TRACKBAR_CLASSA, kBrightnessTrackbar, nullptr, 0, 64, 29, 64, 15,
       kSlider | TBS_NOTICKS | WS_GROUP, 0},
      {"EDIT", kBrightnessEdit, nullptr, 0, 130, 31, 24, 12, kField, 0},
      {"STATIC", IDC_STATIC, t.shutter, 0, 24, 68, 38, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kShutterTrackbar, nullptr, 0, 64, 65, 64, 15, kSlider | TBS_NOTICKS, 0},
      {"EDIT", kShutterEdit, nullptr, 0, 130, 67, 24, 12, kField, 0},
      {"STATIC", IDC_STATIC, t.gain, 0, 24, 88, 38, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kGainTrackbar, nullptr, 0, 64, 85, 64, 15, kSlider | TBS_NOTICKS, 0},
      {"EDIT", kGainEdit, nullptr, 0, 130, 87, 24, 12, kField, 0},
      {"BUTTON", kWhiteBalanceGroup, t.whiteBalanceGroup, 0, 165, 4, 150, 104, kGroupBox, 0},
      {"BUTTON", kWhiteBalanceAuto, t.whiteBalanceAuto, 0, 172, 16, 52, 10, kFirstRadio, 0},
      {"BUTTON", kWhiteBalanceManual, t.whiteBalanceManual, 0, 228, 16, 60, 10, kRadio, 0},
      {"STATIC", kRedLabel, t.red, 0, 172, 38, 28, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kRedTrackbar, nullptr, 0, 202, 34, 78, 17, kSlider | WS_GROUP, 0},
      {"EDIT", kRedEdit, nullptr, 0, 284, 37, 24, 12, kField, 0},
      {"STATIC", kGreenLabel, t.green, 0, 172, 62, 28, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kGreenTrackbar, nullptr, 0, 202, 58, 78, 17, kSlider, 0},
      {"EDIT", kGreenEdit, nullptr, 0, 284, 61, 24, 12, kField, 0},
      {"STATIC", kBlueLabel, t.blue, 0, 172, 86, 28, 8, kLabel, 0},
      {TRACKBAR_CLASSA, kBlueTrackbar, nullptr, 0, 202, 82, 78, 17, kSlider, 0},
      {"EDIT", kBlueEdit, nullptr, 0, 284, 85, 24, 12, kField, 0},
      {"BUTTON", IDC_STATIC, t.gammaGroup, 0, 7, 112, 100, 34, kGroupBox, 0},
      {"COMBOBOX", kGammaList, nullptr, 0, 14, 125, 86, 70, kList, 0},
      {"BUTTON", kSharpnessGroup, t.sharpnessGroup, 0, 113, 112, 100, 34, kGroupBox, 0},
      {"COMBOBOX", kSharpnessList, nullptr, 0, 120, 125, 86, 60, kList, 0},
      {"BUTTON", IDOK, t.ok, 0, 265, 114, 50, 14, kShown | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
       0},
      {"BUTTON", IDCANCEL, t.cancel, 0, 265, 132, 50, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0},
      // Created hidden: a client that knows of it may press it.
      {"BUTTON", kVideoFormatButton, t.videoFormat, 0, 211, 132, 50, 14,
       WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0},
  }};
}

// The letter after each & is the control's access key, and no letter occurs twice. A new text
// needs an unused letter, or the key would merely move between the controls sharing it. The
// Japanese texts use the same letters.
constexpr SourceDialogTexts kEnglish{
    .caption = "Video Source",
    .fontFace = "Arial",
    .pointSize = 8,
    .ok = "OK",
    .cancel = "Cancel",
    .brightnessGroup = "Brightness",
    .exposureAuto = "Aut&o",
    .exposureBrightness = "Br&ightness",
    .exposureManual = "&Manual",
    .shutter = "Shu&tter",
    .gain = "Gai&n",
    .whiteBalanceGroup = "White Balance",
    .whiteBalanceAuto = "A&uto",
    .whiteBalanceManual = "Manua&l",
    .red = "&Red",
    .green = "&Green",
    .blue = "&Blue",
    .gammaGroup = "Gamm&a",
    .sharpnessGroup = "&Sharpness",
    .videoFormat = "&Video format",
};

// The texts are Shift-JIS bytes written as escapes, so they do not depend on the encoding of the
// source. A hex escape swallows every hex digit after it; these end at a space, a parenthesis,
// another escape or the closing quote.
constexpr SourceDialogTexts kJapanese{
    // "ビデオ ソース"
    "\x83\x72\x83\x66\x83\x49 \x83\x5C\x81\x5B\x83\x58",
    // "ＭＳ Ｐゴシック"
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
    9,
    "OK",
    // "キャンセル"
    "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B",
    // "明るさ"
    "\x96\xBE\x82\xE9\x82\xB3",
    // "自動(&O)"
    "\x8E\xA9\x93\xAE(&O)",
    // "明るさ(&I)"
    "\x96\xBE\x82\xE9\x82\xB3(&I)",
    // "手動(&M)"
    "\x8E\xE8\x93\xAE(&M)",
    // "シャッター(&T)"
    "\x83\x56\x83\x83\x83\x62\x83\x5E\x81\x5B(&T)",
    // "ゲイン(&N)"
    "\x83\x51\x83\x43\x83\x93(&N)",
    // "ホワイトバランス"
    "\x83\x7A\x83\x8F\x83\x43\x83\x67\x83\x6F\x83\x89\x83\x93\x83\x58",
    // "自動(&U)"
    "\x8E\xA9\x93\xAE(&U)",
    // "手動(&L)"
    "\x8E\xE8\x93\xAE(&L)",
    // "赤(&R)"
    "\x90\xD4(&R)",
    // "緑(&G)"
    "\x97\xCE(&G)",
    // "青(&B)"
    "\x90\xC2(&B)",
    // "ガンマ(&A)"
    "\x83\x4B\x83\x93\x83\x7D(&A)",
    // "シャープネス(&S)"
    "\x83\x56\x83\x83\x81\x5B\x83\x76\x83\x6C\x83\x58(&S)",
    // "ビデオ形式(&V)"
    "\x83\x72\x83\x66\x83\x49\x8C\x60\x8E\xAE(&V)",
};

// The templates keep a pointer to these items, so the arrays have to be named constants with
// static lifetime and not temporaries handed to SourceTemplate.
constexpr auto kEnglishItems = SourceItems(kEnglish);
constexpr auto kJapaneseItems = SourceItems(kJapanese);

// DS_CENTER places the dialog, which is why its template position can stay 0, 0.
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

constexpr LumoDialogTemplate SourceTemplate(const SourceDialogTexts& t,
                                            const std::array<LumoDialogItem, 31>& items) {
  // 322 by 152 is the size in dialog units. These scale with the font, so the 9-point Japanese
  // dialog grows along with its text. The controls reach to 315 and 146, so anything placed
  // further out needs a larger size here.
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          kDialogStyle,
          0,
          0,
          0,
          322,
          152,
          t.caption,
          t.pointSize,
          t.fontFace,
          static_cast<UINT>(items.size()),
          items.data()};
}

}  // namespace

// Built from constants alone, so it is ready before any dynamic initialisation runs.
const LumoDialogTemplate kSourceDialog = SourceTemplate(kEnglish, kEnglishItems);
const LumoDialogTemplate kSourceDialogJapanese = SourceTemplate(kJapanese, kJapaneseItems);

}  // namespace lumo::controller
