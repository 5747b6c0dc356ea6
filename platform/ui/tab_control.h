// The tab strip of property sheets, with the platform's tab messages and notifications.
#pragma once

#include "platform/ui/message.h"

namespace lumo::ui {

constexpr UINT kTabGetCurSel = 0x130B;                     // TCM_GETCURSEL
constexpr UINT kTabSetCurSel = 0x130C;                     // TCM_SETCURSEL
constexpr UINT kTabGetCount = 0x1304;                      // TCM_GETITEMCOUNT
constexpr UINT kTabAddItem = WM_USER + 60;                 // lParam: the title, ANSI
constexpr UINT kTabSelChange = static_cast<UINT>(-551);    // TCN_SELCHANGE
constexpr UINT kTabSelChanging = static_cast<UINT>(-552);  // TCN_SELCHANGING
constexpr int kTabHeight = 20;

}  // namespace lumo::ui
