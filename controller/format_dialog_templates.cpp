// The Video Format dialog's and the Hardware Information box's templates: one layout each,
// English and Japanese texts.
#include <array>

#include "controller/dialog_resources.h"
#include "platform/ui/controls.h"

namespace lumo::controller {
namespace {

// Holds what differs between the languages; button names such as VGA are the same in both and
// stand in the layout. kJapanese is filled by position, so swapping two strings here would swap
// its texts without a compile error.
struct FormatDialogTexts {
  const char* caption;
  const char* fontFace;
  WORD pointSize;
  const char* cancel;
  const char* sizeGroup;
  const char* formatGroup;
  const char* highQuality;
  const char* highSpeed;
  const char* zoomGroup;
  const char* zoomIn;
  const char* zoomOut;
};

struct HardwareBoxTexts {
  const char* caption;
  const char* fontFace;
  WORD pointSize;
  const char* close;
};

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// No WS_TABSTOP: a group box is a frame and takes no input.
constexpr DWORD kGroupBox = kShown | BS_GROUPBOX;
// WS_GROUP opens a new group, and an automatic radio button clears the others of its group. Each
// pair therefore starts with this style; without it choosing a zoom would clear the quality
// choice.
constexpr DWORD kFirstRadio = kShown | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = kShown | BS_AUTORADIOBUTTON;
constexpr DWORD kButton = kShown | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kList = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
// DS_CENTER places the dialog, so the templates leave its position at zero.
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// Item order sets both the tab order and the extent of the groups, so items cannot be moved
// freely: the VGA button opens the group of five size buttons, in which the arrow keys move, and
// OK ends the zoom pair's group. The array size must match too, because missing items would be
// left zeroed with no compile error.
constexpr std::array<LumoDialogItem, 17> FormatItems(const FormatDialogTexts& t) {
  return {{
      {"BUTTON", IDC_STATIC, t.sizeGroup, 0, 7, 4, 160, 52, kGroupBox, 0},
      {"COMBOBOX", kSizeList, nullptr, 0, 14, 16, 146, 90, kList, 0},
      {"BUTTON", kVgaButton, "&VGA", 0, 14, 35, 28, 14, kButton | WS_GROUP, 0},
      {"BUTTON", kQvgaButton, "&QVGA", 0, 43, 35, 28, 14, kButton, 0},
      {"BUTTON", kSixteenthButton, "&1/16", 0, 72, 35, 28, 14, kButton, 0},
      {"BUTTON", kCifButton, "&CIF", 0, 101, 35, 28, 14, kButton, 0},
      {"BUTTON", kQcifButton, "Q&CIF", 0, 130, 35, 30, 14, kButton, 0},
      {"BUTTON", IDC_STATIC, t.formatGroup, 0, 7, 60, 160, 44, kGroupBox, 0},
      {"COMBOBOX", kDepthList, nullptr, 0, 14, 72, 146, 60, kList, 0},
      {"BUTTON", kHighQuality, t.highQuality, 0, 14, 89, 72, 10, kFirstRadio, 0},
      {"BUTTON", kHighSpeed, t.highSpeed, 0, 88, 89, 72, 10, kRadio, 0},
      {"BUTTON", IDC_STATIC, t.zoomGroup, 0, 7, 108, 160, 26, kGroupBox, 0},
      {"BUTTON", kZoomIn, t.zoomIn, 0, 14, 119, 72, 10, kFirstRadio, 0},
      {"BUTTON", kZoomOut, t.zoomOut, 0, 88, 119, 72, 10, kRadio, 0},
      {"BUTTON", IDOK, "OK", 0, 176, 8, 50, 14, kButton | BS_DEFPUSHBUTTON | WS_GROUP, 0},
      {"BUTTON", IDCANCEL, t.cancel, 0, 176, 26, 50, 14, kButton, 0},
      // Hidden at opening unless Shift is held.
      {"BUTTON", kMoreButton, "More...", 0, 176, 120, 50, 14, kButton, 0},
  }};
}

// Without ES_AUTOHSCROLL long lines wrap at the edit's width, so a vertical scroll bar is enough.
// The button is the default one, so Enter presses it even from the read-only text.
constexpr std::array<LumoDialogItem, 2> HardwareItems(const HardwareBoxTexts& t) {
  return {{
      {"EDIT", kHardwareText, nullptr, 0, 7, 7, 226, 92,
       kShown | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_TABSTOP,
       0},
      {"BUTTON", IDOK, t.close, 0, 95, 105, 50, 14, kButton | BS_DEFPUSHBUTTON, 0},
  }};
}

constexpr FormatDialogTexts kEnglish{
    .caption = "Video Format",
    .fontFace = "Arial",
    .pointSize = 8,
    .cancel = "Cancel",
    .sizeGroup = "&Size",
    .formatGroup = "&Format",
    .highQuality = "High &Quality",
    .highSpeed = "High S&peed",
    .zoomGroup = "Zoom",
    .zoomIn = "Zoom &In",
    .zoomOut = "Zoom &Out",
};

// Shift-JIS bytes, filled by position; two hex escapes make one double-byte character, and the
// part in brackets holds the access key.
constexpr FormatDialogTexts kJapanese{
    // "ビデオ形式"
    "\x83\x72\x83\x66\x83\x49\x8C\x60\x8E\xAE",
    // "ＭＳ Ｐゴシック"
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
    9,
    // "キャンセル"
    "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B",
    // "サイズ(&S)"
    "\x83\x54\x83\x43\x83\x59(&S)",
    // "フォーマット(&F)"
    "\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67(&F)",
    // "高画質(&Q)"
    "\x8D\x82\x89\xE6\x8E\xBF(&Q)",
    // "高速(&P)"
    "\x8D\x82\x91\xAC(&P)",
    // "ズーム"
    "\x83\x59\x81\x5B\x83\x80",
    // "ズームイン(&I)"
    "\x83\x59\x81\x5B\x83\x80\x83\x43\x83\x93(&I)",
    // "ズームアウト(&O)"
    "\x83\x59\x81\x5B\x83\x80\x83\x41\x83\x45\x83\x67(&O)",
};

constexpr HardwareBoxTexts kHardwareEnglish{"Hardware Information", "Arial", 8, "CLOSE"};

constexpr HardwareBoxTexts kHardwareJapanese{
    // "詳しいハードウェア情報"
    "\x8F\xDA\x82\xB5\x82\xA2\x83\x6E\x81\x5B\x83\x68\x83\x45\x83\x46\x83\x41\x8F\xEE\x95\xF1",
    // "ＭＳ Ｐゴシック"
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
    9,
    // "閉じる"
    "\x95\xC2\x82\xB6\x82\xE9",
};

// Arrays at namespace scope, because the templates store pointers into them.
constexpr auto kEnglishItems = FormatItems(kEnglish);
constexpr auto kJapaneseItems = FormatItems(kJapanese);
constexpr auto kHardwareEnglishItems = HardwareItems(kHardwareEnglish);
constexpr auto kHardwareJapaneseItems = HardwareItems(kHardwareJapanese);

// N comes from the array, so the stored count cannot differ from the number of items. Only the
// address of the items is kept: passing a temporary array would leave the template with a dangling
// pointer.
template <size_t N>
constexpr LumoDialogTemplate MakeTemplate(const char* caption, const char* fontFace, WORD pointSize,
                                          short width, short height,
                                          const std::array<LumoDialogItem, N>& items) {
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          kDialogStyle,
          0,
          0,
          0,
          width,
          height,
          caption,
          pointSize,
          fontFace,
          static_cast<UINT>(items.size()),
          items.data()};
}

}  // namespace

// The right button column ends at 176 + 50 = 226 and the lowest button at 120 + 14 = 134, which
// leaves a margin of 7 units in 233 by 141.
const LumoDialogTemplate kFormatDialog =
    MakeTemplate(kEnglish.caption, kEnglish.fontFace, kEnglish.pointSize, 233, 141, kEnglishItems);
const LumoDialogTemplate kFormatDialogJapanese = MakeTemplate(
    kJapanese.caption, kJapanese.fontFace, kJapanese.pointSize, 233, 141, kJapaneseItems);
// The edit ends at 7 + 226 = 233 and the button at 105 + 14 = 119, again 7 units short of the
// edges; a larger item needs a larger box in both languages.
const LumoDialogTemplate kHardwareBox =
    MakeTemplate(kHardwareEnglish.caption, kHardwareEnglish.fontFace, kHardwareEnglish.pointSize,
                 240, 126, kHardwareEnglishItems);
const LumoDialogTemplate kHardwareBoxJapanese =
    MakeTemplate(kHardwareJapanese.caption, kHardwareJapanese.fontFace, kHardwareJapanese.pointSize,
                 240, 126, kHardwareJapaneseItems);

}  // namespace lumo::controller
