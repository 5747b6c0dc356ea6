// The self-timer settings, dialog 108: the countdown length on a slider and the sound assist.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/message_box.h"
#include "platform/base/modules.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace lumo::twain {

inline constexpr WORD kSelfTimerDialogTemplate = 108;
inline constexpr int kWaitSlider = 1009;
inline constexpr int kSoundAssistBox = 1008;
inline constexpr int kWaitLabel = 1010;
inline constexpr UINT kWaitLabelFormat = 30;  // "%ds"

struct SelfTimerChoice {
  uint8_t wait;
  bool soundAssist;
};

// OK stores the dialog's values in `choice` and returns true; Cancel leaves it.
bool RunSelfTimerDialog(HWND owner, HMODULE resources, SelfTimerChoice& choice);

// The template in a language's texts (ANSI code page bytes).
struct SelfTimerDialogTexts {
  const char* caption;
  const char* soundAssist;
  const char* ok;
  const char* cancel;
  const char* font;
  WORD pointSize;
};

constexpr std::array<LumoDialogItem, 5> SelfTimerDialogItems(const SelfTimerDialogTexts& texts) {
  return {{
      {TRACKBAR_CLASSA, kWaitSlider, nullptr, 0, 7, 7, 118, 20,
       WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTTOM, 0},
      {"STATIC", kWaitLabel, "3s", 0, 130, 12, 24, 8, WS_VISIBLE | SS_LEFT, 0},
      {"BUTTON", kSoundAssistBox, texts.soundAssist, 0, 9, 32, 110, 10,
       WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
      {"BUTTON", IDOK, texts.ok, 0, 30, 48, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
      {"BUTTON", IDCANCEL, texts.cancel, 0, 86, 48, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
       0},
  }};
}

constexpr LumoDialogTemplate SelfTimerDialogTemplate(const SelfTimerDialogTexts& texts,
                                                     const std::array<LumoDialogItem, 5>& items) {
  return {LUMO_DIALOG_TEMPLATE_MAGIC,
          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
          0,
          0,
          0,
          166,
          69,
          texts.caption,
          texts.pointSize,
          texts.font,
          static_cast<UINT>(items.size()),
          items.data()};
}

// The data source's own, in English.
extern const LumoDialogTemplate kSelfTimerDialog;

}  // namespace lumo::twain
