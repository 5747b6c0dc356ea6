// The controller's texts, English from 1000 and their Japanese forms (Shift-JIS) 1000 higher.
// Open failures are reported by result codes only; their texts are kept for a client that shows
// them.
#pragma once

#include <cstdint>

#include "platform/base/module_info.h"

namespace lumo::controller {

constexpr uint32_t kSheetCaptionString = 1005;
constexpr uint32_t kPlugInPageTitleString = 1006;
// Added to an English text's id for its Japanese form.
constexpr uint32_t kJapaneseStringOffset = 1000;

inline constexpr LumoStringResource kControllerStrings[] = {
    {1000, "Not found plug-in driver."},
    {1001, "Cannot allocate memory."},
    {1002, "Can not access video devices or plug-in driver."},
    {1003, "Vistrel Driver"},
    {1004, "Initialize error occurred in color process."},
    {1005, "Setting for Orvik Vistrel Driver"},
    {1006, "Plug-Ins"},
    // "プラグインドライバが存在しません．"
    {2000,
     "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x83\x68\x83\x89\x83\x43\x83\x6F\x82\xAA\x91\xB6"
     "\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81\x44"},
    // "作業メモリを割り当てることができません．"
    {2001,
     "\x8D\xEC\x8B\xC6\x83\x81\x83\x82\x83\x8A\x82\xF0\x8A\x84\x82\xE8\x93\x96\x82\xC4\x82\xE9"
     "\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x44"},
    // "ビデオデバイスまたはプラグインにアクセスできません．"
    {2002,
     "\x83\x72\x83\x66\x83\x49\x83\x66\x83\x6F\x83\x43\x83\x58\x82\xDC\x82\xBD\x82\xCD\x83\x76"
     "\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xC9\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xC5\x82\xAB"
     "\x82\xDC\x82\xB9\x82\xF1\x81\x44"},
    // "色分離処理の初期化に失敗しました．"
    {2004,
     "\x90\x46\x95\xAA\x97\xA3\x8F\x88\x97\x9D\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8"
     "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x44"},
    // "ＯＲＶＩＫビストレルの設定"
    {2005,
     "\x82\x6E\x82\x71\x82\x75\x82\x68\x82\x6A\x83\x72\x83\x58\x83\x67\x83\x8C\x83\x8B\x82\xCC"
     "\x90\xDD\x92\xE8"},
    // "プラグイン"
    {2006, "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93"},
};

}  // namespace lumo::controller
