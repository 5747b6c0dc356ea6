// The data source's own resources, English; a language library carries the same ids.
#include <iterator>
#include <vector>

#include "platform/base/resources.h"
#include "twain/about_box.h"
#include "twain/language_resources.h"
#include "twain/self_timer_dialog.h"
#include "twain/sound_reaction_dialog.h"

namespace {

using namespace lumo::twain;

// The ids are the contract with the code that loads the texts: LoadSourceIdentity reads 0, 1 and
// 3. Text 3 has 33 characters, which with the terminator just fills its 34-byte field. Texts 23,
// 30 and 34 hold %d conversions, whose number and order must survive any rewording or translation.
const LumoStringResource kStrings[] = {
    {0, "Orvik Corporation 1997-1998"},
    {1, "Vistrel"},
    {2, "Lumo TWAIN_32 v.1.10"},
    {3, "Ver.1.10(Ver.1.10.18)  Feb, 1998."},
    {6, "Lumo Twain_32"},
    {8, "Transfer picture (L)"},
    {9, "Quit (Q)"},
    {10, "Self-timer ON/OFF (T)"},
    {11, "Setting self-timer (O)"},
    {12, "Take a picture  (S)"},
    {13, "Setting source video size (V)"},
    {14, "Setting source colors (I)"},
    {15, "Change capture device (D)"},
    {16, "Capture device is not found."},
    {17, "Cannot use capture device."},
    {18, "Transfer buffer is too small."},
    {19, "Cannot use this capture device."},
    {20, "ERROR - Lumo TWAIN_32"},
    {21, "Capturing is faulted."},
    {22, "Capture Enable"},
    {23, "Remain %d sec...  "},
    {24, "Transfering..."},
    {27, "Not yet capture"},
    {29, "Lumo TWAIN_32 English Resource."},
    {30, "%ds"},
    {31, "Live ON/OFF (C)"},
    {32, "This picture is not Transfer. Quit?"},
    {34, "(%d,%d)-(%d,%d)=%dx%d"},
    {35, "Sound reaction ON/OFF (M)"},
    {36, "Setting sound reaction (R)"},
    {37, "[Right or Double Click] Select All."},
};

// Must stay above the module's resource record, which copies its size and data pointer; variables
// of one source file are initialized in order. It is const, so that pointer stays valid.
const std::vector<LumoResource> kResources =
    ModuleResources({&kSelfTimerDialog, &kAboutBox, &kSoundReactionDialog});

}  // namespace

LUMO_MODULE_RESOURCES = {std::size(kStrings), kStrings, static_cast<uint32_t>(kResources.size()),
                         kResources.data()};
