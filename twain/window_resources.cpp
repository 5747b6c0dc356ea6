/*
 * Holds the dialogs and icons of the main window as constant data and lists them in one table,
 * kWindowResources, for lookup by type and id. A dialog entry points to a template, which in turn
 * points to its array of items; an icon entry points to a drawing in text form. In the main
 * window's items the progress bar has the same rectangle as the picture text but lacks WS_VISIBLE,
 * so the text is what shows at first. Nothing here is built at run time, and the pointers stay
 * valid for the whole program.
 */
#include "twain/window_resources.h"

#include "platform/base/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "twain/capture_device_dialog.h"
#include "twain/main_window.h"

namespace lumo::twain {

namespace {

// BS_ICON makes a button show an image in place of its text, so texts such as "&S" serve for the
// access key and not for display. WS_TABSTOP lets the keyboard reach the buttons in the order of
// the items.
constexpr DWORD kIconButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON;

// Positions are placed again when the window starts; these only give a sensible first look.
const LumoDialogItem kMainWindowItems[] = {
    {"BUTTON", kTakePictureButton, "&S", 0, 37, 162, 27, 32, kIconButton, 0},
    {"BUTTON", kTransferButton, "&L", 0, 64, 162, 27, 32, kIconButton, 0},
    {"BUTTON", kQuitButton, "&Q", 0, 102, 162, 27, 32, kIconButton, 0},
    {"BUTTON", kVideoFormatButton, "&V", 0, 10, 125, 27, 32, kIconButton, 0},
    {"BUTTON", kVideoSourceButton, "&I", 0, 37, 125, 27, 32, kIconButton, 0},
    {"BUTTON", kCaptureDeviceButton, "&D", 0, 64, 125, 27, 32, kIconButton, 0},
    {"BUTTON", kLiveButton, "&C", 0, 102, 125, 27, 32, kIconButton, 0},
    {"BUTTON", kSelfTimerButton, "&T", 0, 24, 162, 14, 15, kIconButton, 0},
    {"BUTTON", kSelfTimerSettingsButton, "&O", 0, 10, 162, 14, 15, kIconButton, 0},
    {"BUTTON", kSoundReactionButton, "&M", 0, 24, 179, 14, 15, kIconButton, 0},
    {"BUTTON", kSoundSettingsButton, "&R", 0, 10, 179, 14, 15, kIconButton, 0},
    {"STATIC", kPictureText, nullptr, 0, 225, 200, 122, 12, WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
     0},
    {"STATIC", kDriverText, nullptr, 0, 3, 200, 118, 12, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0},
    {"STATIC", kStatusText, nullptr, 0, 124, 200, 100, 12, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0},
    {PROGRESS_CLASSA, kProgressBar, nullptr, 0, 225, 200, 122, 12, 0, 0},
};
// The item count is computed from the array, so adding or removing an item needs no change here.
// DS_SETFONT is what makes the font fields, 8 point Arial, count; the positions and the size of
// 350 x 220 are in dialog units that depend on that font, so another font would change the
// window's size in pixels. The title is the same text as kLumo32Name in the test helpers.
const LumoDialogTemplate kMainWindowDialog{LUMO_DIALOG_TEMPLATE_MAGIC,
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                           0,
                                           0,
                                           0,
                                           350,
                                           220,
                                           "Orvik Vistrel",
                                           8,
                                           "Arial",
                                           sizeof kMainWindowItems / sizeof kMainWindowItems[0],
                                           kMainWindowItems};

// The order matters: the label's &D access key moves the focus to the next control that can take
// it, which is the list right after it. The list's height of 80 includes its dropped-down part,
// which is why 18 + 80 goes beyond the dialog's height of 59. IDOK as the default button answers
// Enter, and IDCANCEL answers Escape.
const LumoDialogItem kCaptureDeviceItems[] = {
    {"STATIC", IDC_STATIC, "Using capture device(&D)", 0, 7, 7, 186, 8, WS_VISIBLE | SS_LEFT, 0},
    {"COMBOBOX", kCaptureDeviceList, nullptr, 0, 7, 18, 186, 80,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
    {"BUTTON", IDOK, "OK", 0, 89, 38, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"BUTTON", IDCANCEL, "Cancel", 0, 143, 38, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
// At 200 x 59 the items keep a margin of 7 units: Cancel ends at 143 + 50 = 193 across and 38 + 14
// = 52 down. Moving or enlarging an item means adjusting these two numbers by hand, whereas the
// item count follows the array.
const LumoDialogTemplate kCaptureDeviceDialog{
    LUMO_DIALOG_TEMPLATE_MAGIC,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    200,
    59,
    "Change capture driver",
    8,
    "Arial",
    sizeof kCaptureDeviceItems / sizeof kCaptureDeviceItems[0],
    kCaptureDeviceItems};

// An icon is one string: a header line with the width and height, then a line for each row with
// one character for each pixel. The compiler joins the quoted pieces, so each needs its own \n,
// and a change must keep the number and length of the rows in step with the header. Here 15
// characters of header and 32 rows of 33 make 1071. The drawing is a camera body outlined in K
// with a round lens, and it fills rows 6 to 26 counted from 0.
const char kIcon101[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "..........KKKKKKKK..............\n"
    "..........KDDDDDDK..............\n"
    "..........KDDDDDDK..............\n"
    "...KKKKKKKKKKKKKKKKKKKKKKKKKK...\n"
    "...KDDDDDDDDDDDDDDDDDDDDDDDDK...\n"
    "...KDDDDDDDDDDDDDDDDDDYYYYDDK...\n"
    "...KDDDDDDDDDDKKKKDDDDYYYYDDK...\n"
    "...KDDDDDDDDKKWWWWKKDDDDDDDDK...\n"
    "...KDDDDDDDKWWWWWWWWKDDDDDDDK...\n"
    "...KDDDDDDDKWWBBBBWWKDDDDDDDK...\n"
    "...KDDDDDDKWWBBBBBBWWKDDDDDDK...\n"
    "...KDDDDDDKWWBBBBBBWWKDDDDDDK...\n"
    "...KDDDDDDKWWBBBBBBWWKDDDDDDK...\n"
    "...KDDDDDDKWWBBBBBBWWKDDDDDDK...\n"
    "...KDDDDDDDKWWBBBBWWKDDDDDDDK...\n"
    "...KDDDDDDDKWWWWWWWWKDDDDDDDK...\n"
    "...KDDDDDDDDKKWWWWKKDDDDDDDDK...\n"
    "...KDDDDDDDDDDKKKKDDDDDDDDDDK...\n"
    "...KDDDDDDDDDDDDDDDDDDDDDDDDK...\n"
    "...KDDDDDDDDDDDDDDDDDDDDDDDDK...\n"
    "...KKKKKKKKKKKKKKKKKKKKKKKKKK...\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// The smaller format follows the same rules: 15 characters of header and 16 rows of 17 make 287.
// The clock face drawn here comes back in kIcon105, so a change to the face has to be made in
// both.
const char kIcon102[] =
    "LUMOICON 16 16\n"
    "................\n"
    ".....KKKKKK.....\n"
    "....KKWWKWKK....\n"
    "...KWWWWKWWWK...\n"
    "..KWWWWWKWWWWK..\n"
    ".KKWWWWWKWWWWKK.\n"
    ".KWWWWWWKWWWWWK.\n"
    ".KWWWWWWKWWWWWK.\n"
    ".KWWWWWWRRRRRWK.\n"
    ".KWWWWWWWWWWWWK.\n"
    ".KKWWWWWWWWWWKK.\n"
    "..KWWWWWWWWWWK..\n"
    "...KWWWWWWWWK...\n"
    "....KKWWWWKK....\n"
    ".....KKKKKK.....\n"
    "................\n";

// Upper and lower case are different characters here: the small Y mark in rows 15 to 17 stands
// beside a field of lower-case y, so the case must be kept when editing. The K outline closes the
// top and the sides but not the bottom, where the field ends at row 28.
const char kIcon103[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "........KKKKKKKKKKKKKKKK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrYYryyyyK........\n"
    "........KrrrrrrrYYryyyyK........\n"
    "........KrrrrrrrYYryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "........KrrrrrrrrrryyyyK........\n"
    "................................\n"
    "................................\n"
    "................................\n";

// An arrow pointing right. From row 6 its head grows by one column a row, from 1 to 10 at row 15,
// and from row 16 it shrinks back in the same way, so a change in the upper half needs its mirror
// in the lower. Lower-case g occurs only in the top row of the shaft.
const char kIcon104[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "..................G.............\n"
    "..................GG............\n"
    "..................GGG...........\n"
    "..................GGGG..........\n"
    "..................GGGGG.........\n"
    "..................GGGGGG........\n"
    "....gggggggggggggggGGGGGG.......\n"
    "....GGGGGGGGGGGGGGGGGGGGGG......\n"
    "....GGGGGGGGGGGGGGGGGGGGGGG.....\n"
    "....GGGGGGGGGGGGGGGGGGGGGGGG....\n"
    "....GGGGGGGGGGGGGGGGGGGGGGGG....\n"
    "....GGGGGGGGGGGGGGGGGGGGGGG.....\n"
    "....GGGGGGGGGGGGGGGGGGGGGG......\n"
    "....GGGGGGGGGGGGGGGGGGGGG.......\n"
    "..................GGGGGG........\n"
    "..................GGGGG.........\n"
    "..................GGGG..........\n"
    "..................GGG...........\n"
    "..................GG............\n"
    "..................G.............\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// The clock face of kIcon102 with a panel laid over its lower right corner. Rows 0 to 8 are the
// same in both; from row 9 on, columns 9 to 15 belong to the panel. It reaches the last row and
// the last column, so there is no margin left on those sides.
const char kIcon105[] =
    "LUMOICON 16 16\n"
    "................\n"
    ".....KKKKKK.....\n"
    "....KKWWKWKK....\n"
    "...KWWWWKWWWK...\n"
    "..KWWWWWKWWWWK..\n"
    ".KKWWWWWKWWWWKK.\n"
    ".KWWWWWWKWWWWWK.\n"
    ".KWWWWWWKWWWWWK.\n"
    ".KWWWWWWRRRRRWK.\n"
    ".KWWWWWWWKKKKKKK\n"
    ".KKWWWWWWKYYYYYK\n"
    "..KWWWWWWKYYYYYK\n"
    "...KWWWWWKYYYYYK\n"
    "....KKWWWKYYYYYK\n"
    ".....KKKKKYYYYYK\n"
    ".........KKKKKKK\n";

// A frame whose upper left and lower right corners are filled with K, around a block of B 14
// columns wide and 12 rows high. The space between frame and block uses the same '.' as the margin
// outside, so whatever a '.' becomes applies to both.
const char kIcon107[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "....KKKKKKKKKKKKKKKKKKKKKKKK....\n"
    "....KKKKK..................K....\n"
    "....KKKK...................K....\n"
    "....KKK....................K....\n"
    "....KK...BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB....K....\n"
    "....K....BBBBBBBBBBBBBB...KK....\n"
    "....K....................KKK....\n"
    "....K...................KKKK....\n"
    "....K..................KKKKK....\n"
    "....KKKKKKKKKKKKKKKKKKKKKKKK....\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// A disc of L with five spots in R, G, B, Y and W. The spots have one shape, seven rows of 1, 5,
// 5, 7, 5, 5 and 1 characters, and start at different rows. Several of them share a row, so when
// one is moved sideways the L around it must make up the difference to keep the row at 32
// characters and the outline in place.
const char kIcon114[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    ".............KKKKKK.............\n"
    "..........KKKLLLLLLKKK..........\n"
    ".........KLLLLLLLLGLLLK.........\n"
    "........KLLLLLLLGGGGGLLK........\n"
    ".......KLLRLLLLLGGGGGLLLK.......\n"
    "......KLRRRRRLLGGGGGGGLLLK......\n"
    ".....KLLRRRRRLLLGGGGGLLLLLK.....\n"
    ".....KLRRRRRRRLLGGGGGLLLLLK.....\n"
    ".....KLLRRRRRLLLLLGLLLLBLLK.....\n"
    "....KLLLRRRRRLLLLLLLLBBBBBLK....\n"
    "....KLLLLLRLLLLLLLLLLBBBBBLK....\n"
    "....KLLLLLLLLLLLLLLLBBBBBBBK....\n"
    "....KLLLLLYLLLLLLLLLLBBBBBLK....\n"
    "....KLLLYYYYYLLLLLLLLBBBBBLK....\n"
    "....KLLLYYYYYLLLLLLLLLLBLLLK....\n"
    ".....KLYYYYYYYLLLLLWLLLLLLK.....\n"
    ".....KLLYYYYYLLLLWWWWWLLLLK.....\n"
    ".....KLLYYYYYLLLLWWWWWLLLLK.....\n"
    "......KLLLYLLLLLWWWWWWWLLK......\n"
    ".......KLLLLLLLLLWWWWWLLK.......\n"
    "........KLLLLLLLLWWWWWLK........\n"
    ".........KLLLLLLLLLWLLK.........\n"
    "..........KKKLLLLLLKKK..........\n"
    ".............KKKKKK.............\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// A screen filled with C and a dark shape that widens towards the right. The line of 19 D in row
// 28 stands apart from the rest, with an empty row between, so the drawing reaches lower than the
// screen itself.
const char kIcon116[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "............................K...\n"
    "..........................KKK...\n"
    "....KKKKKKKKKKKKKKKK....KKKKK...\n"
    "....KCCCCCCCCCCCCCCK..KKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCK.KKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCKKKKKKKKKK...\n"
    "....KCCCCCCCCCCCCCCK...KKKKKK...\n"
    "....KCCCCCCCCCCCCCCK....KKKKK...\n"
    "....KCCCCCCCCCCCCCCK.....KKKK...\n"
    "....KKKKKKKKKKKKKKKK......KKK...\n"
    "...........................KK...\n"
    "............................K...\n"
    "................................\n"
    "........DDDDDDDDDDDDDDDDDDD.....\n"
    "................................\n"
    "................................\n"
    "................................\n";

// An eye: a white oval in rows 9 to 22, a ring of G and a pupil of K. It is symmetric from left to
// right and from top to bottom. kIcon121 repeats the same outline, so the two need the same change
// if the shape is altered.
const char kIcon120[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "..........KKKWWWWWWKKK..........\n"
    ".......KKWWWWWWWWWWWWWWKK.......\n"
    "......KWWWWWWWGGGGWWWWWWWK......\n"
    ".....KWWWWWWGGGGGGGGWWWWWWK.....\n"
    "....KWWWWWWWGGGGGGGGWWWWWWWK....\n"
    "...KKWWWWWWGGGGKKGGGGWWWWWWKK...\n"
    "...KWWWWWWWGGGKKKKGGGWWWWWWWK...\n"
    "...KWWWWWWWGGGKKKKGGGWWWWWWWK...\n"
    "...KKWWWWWWGGGGKKGGGGWWWWWWKK...\n"
    "....KWWWWWWWGGGGGGGGWWWWWWWK....\n"
    ".....KWWWWWWGGGGGGGGWWWWWWK.....\n"
    "......KWWWWWWWGGGGWWWWWWWK......\n"
    ".......KKWWWWWWWWWWWWWWKK.......\n"
    "..........KKKWWWWWWKKK..........\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// The eye of kIcon120 with D in place of G and a diagonal stroke of R on top. The stroke replaces
// the characters under it: in row n, from 4 to 27, it takes columns n and n + 1, so row 9 has it
// in columns 9 and 10. It therefore starts above the eye and ends below it.
const char kIcon121[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "....RR..........................\n"
    ".....RR.........................\n"
    "......RR........................\n"
    ".......RR.......................\n"
    "........RR......................\n"
    ".........RRKKWWWWWWKKK..........\n"
    ".......KKWRRWWWWWWWWWWWKK.......\n"
    "......KWWWWRRWDDDDWWWWWWWK......\n"
    ".....KWWWWWWRRDDDDDDWWWWWWK.....\n"
    "....KWWWWWWWDRRDDDDDWWWWWWWK....\n"
    "...KKWWWWWWDDDRRKDDDDWWWWWWKK...\n"
    "...KWWWWWWWDDDKRRKDDDWWWWWWWK...\n"
    "...KWWWWWWWDDDKKRRDDDWWWWWWWK...\n"
    "...KKWWWWWWDDDDKKRRDDWWWWWWKK...\n"
    "....KWWWWWWWDDDDDDRRWWWWWWWK....\n"
    ".....KWWWWWWDDDDDDDRRWWWWWK.....\n"
    "......KWWWWWWWDDDDWWRRWWWK......\n"
    ".......KKWWWWWWWWWWWWRRKK.......\n"
    "..........KKKWWWWWWKKKRR........\n"
    ".......................RR.......\n"
    "........................RR......\n"
    ".........................RR.....\n"
    "..........................RR....\n"
    "...........................RR...\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n";

// A microphone on its stand: a body of D in a K outline, the cradle around it in columns 4 and 11,
// and a foot in row 14. kIcon134 is drawn from the same figure.
const char kIcon128[] =
    "LUMOICON 16 16\n"
    "................\n"
    "......KKKK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "....K.KDDK.K....\n"
    "....K.KDDK.K....\n"
    "....K.KKKK.K....\n"
    "....K......K....\n"
    "....KKKKKKKK....\n"
    ".......K........\n"
    ".......K........\n"
    "....KKKKKKKK....\n"
    "................\n";

// The microphone of kIcon128 with a panel in the lower right corner, rows 9 to 15 and columns 11
// to 15. Rows 0 to 8 are the same in both. The panel's left edge falls on column 11, where the
// cradle already stands, so the two share that line.
const char kIcon134[] =
    "LUMOICON 16 16\n"
    "................\n"
    "......KKKK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "......KDDK......\n"
    "....K.KDDK.K....\n"
    "....K.KDDK.K....\n"
    "....K.KKKK.KKKKK\n"
    "....K......KYYYK\n"
    "....KKKKKKKKYYYK\n"
    ".......K...KYYYK\n"
    ".......K...KYYYK\n"
    "....KKKKKKKKYYYK\n"
    "...........KKKKK\n";

// `size` is the sizeof of the character array and includes the terminating zero, which the minus
// one takes off: a 32 x 32 icon has 1072 bytes and is listed with 1071, a 16 x 16 one 288 and 287.
// The size must be taken where the array itself is visible; a sizeof on `text` in here would give
// the size of a pointer.
constexpr LumoResource Icon(uint32_t id, const char* text, uint32_t size) {
  return {nullptr, RT_GROUP_ICON, nullptr, id, text, size - 1};
}

}  // namespace

// The sizes of the two dialogs cover the template structure alone, since the items are reached
// through its pointer. For icons the size is the length of the text. Each icon row gives its
// number three times, as the id, in the array's name and inside sizeof; nothing checks that they
// agree, so a copied row with one number left unchanged would still compile.
const LumoResource kWindowResources[] = {
    {nullptr, RT_DIALOG, nullptr, kMainWindowTemplate, &kMainWindowDialog,
     sizeof kMainWindowDialog},
    {nullptr, RT_DIALOG, nullptr, kCaptureDeviceDialogTemplate, &kCaptureDeviceDialog,
     sizeof kCaptureDeviceDialog},
    Icon(101, kIcon101, sizeof kIcon101),
    Icon(102, kIcon102, sizeof kIcon102),
    Icon(103, kIcon103, sizeof kIcon103),
    Icon(104, kIcon104, sizeof kIcon104),
    Icon(105, kIcon105, sizeof kIcon105),
    Icon(107, kIcon107, sizeof kIcon107),
    Icon(114, kIcon114, sizeof kIcon114),
    Icon(116, kIcon116, sizeof kIcon116),
    Icon(120, kIcon120, sizeof kIcon120),
    Icon(121, kIcon121, sizeof kIcon121),
    Icon(128, kIcon128, sizeof kIcon128),
    Icon(134, kIcon134, sizeof kIcon134),
};
// Computed from the table, now two dialogs and twelve icons, so a new row is counted without a
// change here. It must stay in the file where the array is defined, because sizeof needs the
// complete array.
const uint32_t kWindowResourceCount = sizeof kWindowResources / sizeof kWindowResources[0];

}  // namespace lumo::twain
