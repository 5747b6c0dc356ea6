// The configuration sheet's page templates and the product icon its version page shows.
#include <array>

#include "controller/dialog_resources.h"
#include "platform/ui/controls.h"

namespace lumo::controller {
namespace {

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// A page is a child window without a caption, since the sheet frames it. DS_SETFONT makes the
// template's font and point size take effect.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT;
// Dialog units, which scale with the font, so one layout serves both languages. The widest item
// ends at 40 + 164 = 204 of 212.
constexpr short kPageWidth = 212;
constexpr short kPageHeight = 96;

struct PlugInPageTexts {
  const char* fontFace;
  WORD pointSize;
  const char* driver;
  const char* preference;
};

// Order matters: the label stands directly before the list, so its mnemonic moves the focus there.
// The list's height of 90 includes its drop-down part. Without CBS_SORT entries keep the order in
// which they are added, which the page procedure needs to match them with its plug-ins.
constexpr std::array<LumoDialogItem, 3> PlugInItems(const PlugInPageTexts& t) {
  return {{
      {"STATIC", IDC_STATIC, t.driver, 0, 10, 14, 40, 8, kShown | SS_LEFT, 0},
      {"COMBOBOX", kPlugInList, nullptr, 0, 52, 12, 150, 90,
       kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
      {"BUTTON", kPreferenceButton, t.preference, 0, 142, 32, 60, 14,
       kShown | BS_PUSHBUTTON | WS_TABSTOP, 0},
  }};
}

constexpr PlugInPageTexts kEnglish{"Arial", 8, "&Driver:", "&Preference"};
// Shift-JIS bytes as hex escapes. An escape takes in every hex digit that follows, so a digit or a
// letter from A to F must not come straight after one; here a space or bracket ends it.
constexpr PlugInPageTexts kJapanese{
    // "ＭＳ Ｐゴシック"
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
    9,
    // "ドライバ(&D):"
    "\x83\x68\x83\x89\x83\x43\x83\x6F(&D):",
    // "設定(&P)"
    "\x90\xDD\x92\xE8(&P)",
};

constexpr auto kEnglishItems = PlugInItems(kEnglish);
constexpr auto kJapaneseItems = PlugInItems(kJapanese);

// The icon item names a resource id in place of text. The two lines with neither text nor icon
// have ids of their own, through which VersionPageProc fills them in.
constexpr LumoDialogItem kVersionItems[] = {
    {"STATIC", IDC_STATIC, nullptr, kProductIcon, 10, 10, 21, 20, kShown | SS_ICON, 0},
    {"STATIC", kProductLine, nullptr, 0, 40, 12, 164, 8, kShown | SS_LEFT, 0},
    {"STATIC", IDC_STATIC, "Copyright (C) Orvik. All rights reserved.", 0, 40, 26, 164, 8,
     kShown | SS_LEFT, 0},
    {"STATIC", kVersionLine, nullptr, 0, 40, 40, 164, 8, kShown | SS_LEFT, 0},
};

// The caption stays null because the sheet takes each tab's title from pszTitle.
constexpr LumoDialogTemplate PageTemplate(const char* fontFace, WORD pointSize,
                                          const LumoDialogItem* items, UINT count) {
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          kPageStyle,
          0,
          0,
          0,
          kPageWidth,
          kPageHeight,
          nullptr,
          pointSize,
          fontFace,
          count,
          items};
}

}  // namespace

// A const object is local to its file by default; the extern declaration in dialog_resources.h,
// included above, gives these templates external linkage.
const LumoDialogTemplate kPlugInPage =
    PageTemplate(kEnglish.fontFace, kEnglish.pointSize, kEnglishItems.data(), kEnglishItems.size());
const LumoDialogTemplate kPlugInPageJapanese = PageTemplate(
    kJapanese.fontFace, kJapanese.pointSize, kJapaneseItems.data(), kJapaneseItems.size());
const LumoDialogTemplate kVersionPage =
    PageTemplate("Arial", 8, kVersionItems, sizeof kVersionItems / sizeof kVersionItems[0]);

// A camera: body, lens and shutter button.
const char kProductIconText[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "......KKKKKK..........KKKK......\n"
    ".....KLLLLLLK........KRRRRK.....\n"
    "...KKKKKKKKKKKKKKKKKKKKKKKKKK...\n"
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..\n"
    "..KWLLLLLLLLLLKKKKLLLLLLLLLLDK..\n"
    "..KWLLLLLLLLKKDDDDKKLLLLLLLLDK..\n"
    "..KWLLLLLLLKDDbbbbDDKLLLLLLLDK..\n"
    "..KWLLLLLLKDbbBBBBbbDKLLLLLLDK..\n"
    "..KWLLLLLKDbBBBBBBBBbDKLLLLLDK..\n"
    "..KWLLLLLKDbBBCCBBBBbDKLLLLLDK..\n"
    "..KWLLLLKDbBBCWCBBBBBbDKLLLLDK..\n"
    "..KWLLLLKDbBBCCBBBBBBbDKLLLLDK..\n"
    "..KWLLLLKDbBBBBBBBBBBbDKLLLLDK..\n"
    "..KWLLLLKDbBBBBBBBBBBbDKLLLLDK..\n"
    "..KWLLLLLKDbBBBBBBBBbDKLLLLLDK..\n"
    "..KWLLLLLKDbbBBBBBBbbDKLLLLLDK..\n"
    "..KWLLLLLLKDbbbbbbbbDKLLLLLLDK..\n"
    "..KWLLLLLLLKDDDDDDDDKLLLLLLLDK..\n"
    "..KWLLLLLLLLKKDDDDKKLLLLLLLLDK..\n"
    "..KWLLLLLLLLLLKKKKLLLLLLLLLLDK..\n"
    "..KWDDDDDDDDDDDDDDDDDDDDDDDDDK..\n"
    "...KKKKKKKKKKKKKKKKKKKKKKKKKK...\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";
// Leaves out the terminator. It has to be computed here, where the array's bound is known.
const size_t kProductIconTextSize = sizeof kProductIconText - 1;

}  // namespace lumo::controller
