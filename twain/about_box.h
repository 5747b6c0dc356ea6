// The hidden about box (template 122): version and run-time facts of the data source.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/message_box.h"
#include "platform/base/modules.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace lumo::twain {

inline constexpr WORD kAboutBoxTemplate = 122;
inline constexpr int kAboutText = 1021;
inline constexpr UINT kResourceCertification = 29;

struct AboutFacts {
  bool externalResource = false;
  bool japaneseFont = false;
  std::string certification;  // RunAboutBox reads string 29 of the resource module
  std::string tempFile;       // the temporary picture file
  uint32_t samplingRate = 0;  // level blocks in the meter's last tick
  uint32_t liveRate = 0;      // the live preview interval, ms
  int checkCount = 0;         // supported-device checks so far
};

// The box's text: lines end with CR CR LF, at most 1023 characters.
std::string AboutText(const AboutFacts& facts);

// Modal over `owner`; 0 for OK, 1 for the close box, -1 when it cannot be made.
int RunAboutBox(HWND owner, HMODULE resources, const AboutFacts& facts);

struct AboutBoxTexts {
  const char* ok;
  const char* font;
  WORD pointSize;
};

constexpr std::array<LumoDialogItem, 2> AboutBoxItems(const AboutBoxTexts& texts) {
  return {{
      {"EDIT", kAboutText, nullptr, 0, 7, 7, 226, 150,
       WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0},
      {"BUTTON", IDOK, texts.ok, 0, 95, 163, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
  }};
}

constexpr LumoDialogTemplate AboutBoxTemplate(const AboutBoxTexts& texts,
                                              const std::array<LumoDialogItem, 2>& items) {
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
          0,
          0,
          0,
          240,
          184,
          "",
          texts.pointSize,
          texts.font,
          static_cast<UINT>(items.size()),
          items.data()};
}

// The data source's own.
extern const LumoDialogTemplate kAboutBox;

}  // namespace lumo::twain
