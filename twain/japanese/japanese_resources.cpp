// The Japanese language library lumo32JP.dll: the data source's resource ids with Japanese
// texts in Shift-JIS; sounds and icons are the data source's own.
#include <iterator>
#include <vector>

#include "platform/base/resources.h"
#include "twain/about_box.h"
#include "twain/language_resources.h"
#include "twain/self_timer_dialog.h"
#include "twain/sound_reaction_dialog.h"

namespace {

using namespace lumo::twain;

constexpr char kFont[] = "\202l\202r \202o\203S\203V\203b\203N";  // ＭＳ Ｐゴシック
constexpr WORD kPointSize = 9;
constexpr char kOk[] = "OK";
constexpr char kCancel[] = "\203L\203\203\203\223\203Z\203\213";  // キャンセル

const LumoStringResource kStrings[] = {
    {0, "Orvik Corporation 1997-1998"},
    {1, "Vistrel"},
    {2, "Lumo TWAIN_32 v.1.10"},
    {3, "Ver.1.10(Ver.1.10.18)  Feb, 1998."},
    {6, "Lumo Twain_32"},
    // 画像の転送 (L)
    {8, "\211\346\221\234\202\314\223]\221\227 (L)"},
    // 終了 (Q)
    {9, "\217I\227\271 (Q)"},
    // セルフタイマー ON/OFF (T)
    {10, "\203Z\203\213\203t\203^\203C\203}\201[ ON/OFF (T)"},
    // セルフタイマーの設定 (O)
    {11, "\203Z\203\213\203t\203^\203C\203}\201[\202\314\220\335\222\350 (O)"},
    // 撮影 (S)
    {12, "\216B\211e (S)"},
    // ビデオサイズの設定 (V)
    {13, "\203r\203f\203I\203T\203C\203Y\202\314\220\335\222\350 (V)"},
    // 色の設定 (I)
    {14, "\220F\202\314\220\335\222\350 (I)"},
    // キャプチャデバイスの変更 (D)
    {15, "\203L\203\203\203v\203`\203\203\203f\203o\203C\203X\202\314\225\317\215X (D)"},
    // キャプチャデバイスが見つかりません。
    {16,
     "\203L\203\203\203v\203`"
     "\203\203\203f\203o\203C\203X\202\252\214\251\202\302\202\251\202\350\202\334\202\271\202\361"
     "\201B"},
    // キャプチャデバイスを使用できません。
    {17,
     "\203L\203\203\203v\203`"
     "\203\203\203f\203o\203C\203X\202\360\216g\227p\202\305\202\253\202\334\202\271\202\361\201B"},
    // 転送バッファが小さすぎます。
    {18,
     "\223]\221\227\203o\203b\203t\203@"
     "\202\252\217\254\202\263\202\267\202\254\202\334\202\267\201B"},
    // このキャプチャデバイスは使用できません。
    {19,
     "\202\261\202\314\203L\203\203\203v\203`"
     "\203\203\203f\203o\203C\203X\202\315\216g\227p\202\305\202\253\202\334\202\271\202\361\201B"},
    // エラー - Lumo TWAIN_32
    {20, "\203G\203\211\201[ - Lumo TWAIN_32"},
    // 撮影に失敗しました。
    {21, "\216B\211e\202\311\216\270\224s\202\265\202\334\202\265\202\275\201B"},
    // 撮影できます
    {22, "\216B\211e\202\305\202\253\202\334\202\267"},
    // 残り %d 秒...
    {23, "\216c\202\350 %d \225b...  "},
    // 転送中...
    {24, "\223]\221\227\222\206..."},
    // 未撮影
    {27, "\226\242\216B\211e"},
    {29, "Lumo TWAIN_32 Japanese Resource."},
    // %d秒
    {30, "%d\225b"},
    // ライブ ON/OFF (C)
    {31, "\203\211\203C\203u ON/OFF (C)"},
    // この画像は転送されていません。終了しますか?
    {32,
     "\202\261\202\314\211\346\221\234\202\315\223]"
     "\221\227\202\263\202\352\202\304\202\242\202\334\202\271\202\361\201B\217I\227\271\202\265"
     "\202\334\202\267\202\251?"},
    {34, "(%d,%d)-(%d,%d)=%dx%d"},
    // 音声反応 ON/OFF (M)
    {35, "\211\271\220\272\224\275\211\236 ON/OFF (M)"},
    // 音声反応の設定 (R)
    {36, "\211\271\220\272\224\275\211\236\202\314\220\335\222\350 (R)"},
    // [右クリックかダブルクリック] 全体を選択
    {37,
     "[\211E\203N\203\212\203b\203N\202\251\203_\203u\203\213\203N\203\212\203b\203N] "
     "\221S\221\314\202\360\221I\221\360"},
};

constexpr SelfTimerDialogTexts kSelfTimerTexts{
    "\203Z\203\213\203t\203^\203C\203}\201[\202\314\220\335\222\350",  // セルフタイマーの設定
    "\211\271\220\272\203A\203V\203X\203g(&S)",                        // 音声アシスト(&S)
    kOk,
    kCancel,
    kFont,
    kPointSize};
constexpr auto kSelfTimerItems = SelfTimerDialogItems(kSelfTimerTexts);
constexpr LumoDialogTemplate kSelfTimer = SelfTimerDialogTemplate(kSelfTimerTexts, kSelfTimerItems);

constexpr SoundReactionDialogTexts kSoundReactionTexts{
    "\211\271\220\272\224\275\211\236\202\314\220\335\222\350",         // 音声反応の設定
    "\203}\203C\203N\212\264\223x(&M)",                                 // マイク感度(&M)
    "\227\316\202\251\202\347\211\251(&G)",                             // 緑から黄(&G)
    "\211\251\202\251\202\347\220\324(&Y)",                             // 黄から赤(&Y)
    "1.\220\324\203\214\203x\203\213\202\360\222\264\202\246\202\351",  // 1.赤レベルを超える
    "2."
    "\202\273\202\314\214\343\201A\227\316\203\214\203x\203\213\210\310\211\272\202\311\202\310\202"
    "\351",                                  // 2.その後、緑レベル以下になる
    "3.\216B\211e\202\265\202\334\202\267",  // 3.撮影します
    kOk,
    kCancel,
    kFont,
    kPointSize};
constexpr auto kSoundReactionItems = SoundReactionDialogItems(kSoundReactionTexts);
constexpr LumoDialogTemplate kSoundReaction =
    SoundReactionDialogTemplate(kSoundReactionTexts, kSoundReactionItems);

constexpr AboutBoxTexts kAboutTexts{kOk, kFont, kPointSize};
constexpr auto kAboutItems = AboutBoxItems(kAboutTexts);
constexpr LumoDialogTemplate kAbout = AboutBoxTemplate(kAboutTexts, kAboutItems);

// The main window's templates and pictures are the data source's own until they are translated.
const std::vector<LumoResource> kResources =
    ModuleResources({&kSelfTimer, &kAbout, &kSoundReaction});

}  // namespace

LUMO_MODULE_RESOURCES = {std::size(kStrings), kStrings, static_cast<uint32_t>(kResources.size()),
                         kResources.data()};
