/*
 * Drives the built-in controls with window messages and simulated input, then checks both the
 * state they keep and the messages they send their parent. The fixture creates a recording parent
 * for each test, and Make adds a child control and empties the shared log, so what is logged later
 * comes from the test's own steps. PressAt and ReleaseAt inject mouse input and pump it; Scrolls
 * and Commands then read the parent's messages back from the log. Simulated input has to be pumped
 * before its effect is checked, whereas SendMessageA has finished its work when it returns.
 */
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/tests/ui_test_support.h"

namespace lumo::ui::test {
namespace {

// Destroying parent_ also destroys its children, so the tests leave the controls made by Make to
// TearDown.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateRecordingWindow("controls", nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    ASSERT_TRUE(parent_);
    SetWindowPos(parent_, nullptr, 40, 40, 400, 300, SWP_NOZORDER);
  }
  void TearDown() override { DestroyWindow(parent_); }
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of WM_COMMAND. Making a control also clears the log, so create all controls before the
  // messages a test wants to count.
  HWND Make(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    PumpPending();
    Log().clear();
    return c;
  }
  // (notification code, position) of each scroll message the parent received.
  std::vector<std::pair<WORD, WORD>> Scrolls() {
    std::vector<std::pair<WORD, WORD>> out;
    for (const Received& r : LogOf(WM_HSCROLL))
      out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
    return out;
  }
  // Each pair is (control id, notification code), the low and high words of wParam.
  std::vector<std::pair<WORD, WORD>> Commands() {
    std::vector<std::pair<WORD, WORD>> out;
    for (const Received& r : LogOf(WM_COMMAND))
      out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
    return out;
  }
  POINT ScreenOf(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
  }
  // The button call carries no position, so the pointer must be moved there first.
  void PressAt(POINT p) {
    SimulateMouseMove(p.x, p.y);
    SimulateMouseButton(MouseButton::kLeft, true);
    PumpPending();
  }
  // Releasing at a point other than the pressed one makes a drag.
  void ReleaseAt(POINT p) {
    SimulateMouseMove(p.x, p.y);
    SimulateMouseButton(MouseButton::kLeft, false);
    PumpPending();
  }
  HWND parent_ = nullptr;
};

// The scroll code a key should send, and the position it should reach when starting from 0.
struct KeyCase {
  int key;
  WORD code;
  LONG pos;
};

TEST(CommonControls, InitialisationChecksTheRecordAndLeavesTheClassesRegistered) {
  InitCommonControls();
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  // The structure is two 32-bit fields, 8 bytes, so a size of 4 marks a malformed record and must
  // be refused.
  init.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  for (const char* name : {TRACKBAR_CLASSA, PROGRESS_CLASSA, TOOLTIPS_CLASSA}) {
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(nullptr, name, &info)) << name;
  }
}

TEST_F(Controls, TrackbarKeysSendEachScrollCodeThenEndTrack) {
  HWND bar = Make(TRACKBAR_CLASSA, "", WS_TABSTOP, 7, 10, 10, 200, 30);
  // MAKELPARAM packs two 16-bit words, so -100 travels as 65436. The bar must read it back as
  // signed for Home to reach -100.
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-100), 100));
  SendMessageA(bar, TBM_SETPAGESIZE, 0, 25);
  SetFocus(bar);
  const KeyCase cases[] = {{VK_LEFT, TB_LINEUP, -1},   {VK_RIGHT, TB_LINEDOWN, 1},
                           {VK_UP, TB_LINEUP, -1},     {VK_DOWN, TB_LINEDOWN, 1},
                           {VK_PRIOR, TB_PAGEUP, -25}, {VK_NEXT, TB_PAGEDOWN, 25},
                           {VK_HOME, TB_TOP, -100},    {VK_END, TB_BOTTOM, 100}};
  for (const KeyCase& c : cases) {
    // Starting each key from 0 makes the expected position equal to the step itself: 1 for a line,
    // 25 for a page. The log is cleared afterwards so that only the key's messages count.
    SendMessageA(bar, TBM_SETPOS, TRUE, 0);
    Log().clear();
    SimulateKeyStroke(c.key);
    PumpPending();
    auto got = Scrolls();
    // One stroke gives exactly two messages, the scroll code and then the end of tracking.
    ASSERT_EQ(got.size(), 2u) << c.key;
    EXPECT_EQ(got[0].first, c.code) << c.key;
    EXPECT_EQ(got[1].first, TB_ENDTRACK) << c.key;
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), c.pos) << c.key;
    // lParam names the bar, which is how a parent with several trackbars tells them apart.
    EXPECT_EQ(reinterpret_cast<HWND>(LogOf(WM_HSCROLL)[0].lParam), bar);
  }
}

TEST_F(Controls, TrackbarMouseSendsPageAndThumbCodes) {
  HWND bar = Make(TRACKBAR_CLASSA, "", WS_TABSTOP, 7, 10, 10, 200, 30);
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  // 128 is about the middle of 0 to 255, which leaves room to press on either side of the thumb.
  SendMessageA(bar, TBM_SETPOS, TRUE, 128);
  RECT thumb;
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  LONG y = (thumb.top + thumb.bottom) / 2;

  Log().clear();
  // 20 pixels beside the thumb is on the channel, so the press pages instead of starting a drag.
  POINT left = ScreenOf(bar, thumb.left - 20, y);
  PressAt(left);
  ReleaseAt(left);
  auto got = Scrolls();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, TB_PAGEUP);
  EXPECT_EQ(got[1].first, TB_ENDTRACK);

  // The press has moved the thumb. Going back to 128 makes the rectangle measured earlier valid
  // again.
  SendMessageA(bar, TBM_SETPOS, TRUE, 128);
  Log().clear();
  POINT right = ScreenOf(bar, thumb.right + 20, y);
  PressAt(right);
  ReleaseAt(right);
  got = Scrolls();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, TB_PAGEDOWN);

  SendMessageA(bar, TBM_SETPOS, TRUE, 128);
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  Log().clear();
  PressAt(ScreenOf(bar, (thumb.left + thumb.right) / 2, y));
  POINT end = ScreenOf(bar, 400, y);  // far beyond the channel: clamps to the top of the range
  // A stop at client x = 100, the middle of the 200-pixel bar, gives the drag a step before the
  // release at x = 400.
  SimulateMouseMove(end.x - 300, end.y);
  PumpPending();
  ReleaseAt(end);
  got = Scrolls();
  // The number of tracking messages is not fixed, so the checks count from the end: the last two
  // are the final position and the end of tracking, and everything before them is tracking.
  ASSERT_GE(got.size(), 3u);
  for (size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i].first, TB_THUMBTRACK);
  EXPECT_EQ(got[got.size() - 2], (std::pair<WORD, WORD>{TB_THUMBPOSITION, 255}));
  EXPECT_EQ(got.back().first, TB_ENDTRACK);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 255);
}

TEST_F(Controls, TrackbarKeepsItsPositionInsideTheRange) {
  HWND bar = Make(TRACKBAR_CLASSA, "", 0, 7, 10, 10, 200, 30);
  // Minimum and maximum are set separately here, giving 10 to 600. Position 5 is then pulled up to
  // 10 and 9999 down to 600.
  SendMessageA(bar, TBM_SETRANGEMIN, FALSE, 10);
  SendMessageA(bar, TBM_SETRANGEMAX, TRUE, 600);
  SendMessageA(bar, TBM_SETPOS, TRUE, 5);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 10);
  SendMessageA(bar, TBM_SETPOS, TRUE, 9999);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 600);
  // A tick is accepted only inside the range: 300 is, 601 is one past the maximum.
  EXPECT_TRUE(SendMessageA(bar, TBM_SETTIC, 0, 300));
  EXPECT_FALSE(SendMessageA(bar, TBM_SETTIC, 0, 601));
}

TEST_F(Controls, EditLosingTheFocusTellsItsParent) {
  HWND edit = Make(WC_EDITA, "12", WS_BORDER | WS_TABSTOP, 21, 10, 10, 60, 20);
  HWND other = Make(WC_BUTTONA, "OK", WS_TABSTOP, 22, 100, 10, 60, 20);
  SetFocus(edit);
  PumpPending();
  Log().clear();
  // The notification is sent during SetFocus itself, so nothing is pumped before the check. Only
  // the first command is fixed; others may follow.
  SetFocus(other);
  auto got = Commands();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], (std::pair<WORD, WORD>{21, EN_KILLFOCUS}));
}

TEST_F(Controls, EditTakesTypedCharactersAndBackspace) {
  HWND edit = Make(WC_EDITA, "", WS_BORDER, 21, 10, 10, 60, 20);
  SetFocus(edit);
  // The field goes through "3", "30", "300", back to "30" and ends as "305".
  for (int key : {int{'3'}, int{'0'}, int{'0'}, VK_BACK, int{'5'}}) SimulateKeyStroke(key);
  PumpPending();
  char text[16];
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "305");
}

TEST_F(Controls, AMultiLineFieldShowsASoftLineBreakAsOneBreak) {
  HWND field = Make(WC_EDITA, "", WS_BORDER | ES_MULTILINE | ES_READONLY, 1021, 10, 10, 200, 80);
  SetWindowTextA(field, "Product Ver : 1.10 \r\nDevelopment Ver : 1.10.18");
  Picture hard = PictureOf(parent_);
  SetWindowTextA(field, "Product Ver : 1.10 \r\r\nDevelopment Ver : 1.10.18");
  // An extra carriage return before the line break marks a soft break. Comparing pictures checks
  // what the user sees; both must match pixel for pixel.
  Picture soft = PictureOf(parent_);
  ASSERT_EQ(hard.pixels.size(), soft.pixels.size());
  EXPECT_TRUE(hard.pixels == soft.pixels);
}

TEST_F(Controls, DropDownListReportsTheUsersSelectionChangesOnly) {
  HWND list = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_TABSTOP, 1021, 10, 10, 120, 100);
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  for (const char* item : {"1.0", "1.4", "1.8 (standard)", "2.2"}) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 2, 0), 2);
  // With four entries index 9 does not exist: the call fails and also clears the selection, so the
  // next query gives -1.
  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), -1);
  SendMessageA(list, CB_SETCURSEL, 0, 0);
  // None of the selection changes made by message so far may have reached the parent as a command.
  EXPECT_TRUE(Commands().empty());

  SetFocus(list);
  Log().clear();
  // The selection was left at 0, so one Down moves it to 1 and must send exactly one notification.
  SimulateKeyStroke(VK_DOWN);
  PumpPending();
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0], (std::pair<WORD, WORD>{1021, CBN_SELCHANGE}));

  // With the mouse: open the list, then click its last entry.
  Log().clear();
  POINT field = ScreenOf(list, 20, 8);
  PressAt(field);
  ReleaseAt(field);
  ASSERT_TRUE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
  RECT r;
  GetWindowRect(list, &r);
  int itemHeight = 0;
  {
    TEXTMETRICA tm;
    HDC dc = GetDC(list);
    // The row height depends on the font the list really uses, so that font is measured; each row
    // is the text height plus 2.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(list, dc);
    itemHeight = tm.tmHeight + 2;
  }
  // The open list starts right below the field. Skip 1 pixel of border and three rows, then go
  // half a row down: with rows of 15 that is 1 + 45 + 7 = 53 pixels below the field.
  POINT last{r.left + 20, r.bottom + 1 + 3 * itemHeight + itemHeight / 2};
  PressAt(last);
  ReleaseAt(last);
  EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 3);
  bool changed = false;
  // Opening and closing the list may send commands of their own, so this looks for a selection
  // change instead of counting.
  for (auto& c : Commands()) changed = changed || c.second == CBN_SELCHANGE;
  EXPECT_TRUE(changed);
  char text[32];
  // The message returns the text length. That it is 3, like the index, is a coincidence of "2.2".
  EXPECT_EQ(SendMessageA(list, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, "2.2");
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), -1);
}

TEST_F(Controls, ButtonsClickFromMessagesMouseAndSpaceBar) {
  HWND push = Make(WC_BUTTONA, "&Take", BS_PUSHBUTTON, 1000, 10, 10, 80, 24);
  // BM_CLICK is sent, so the command is in the log on return and no pumping is needed.
  SendMessageA(push, BM_CLICK, 0, 0);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0], (std::pair<WORD, WORD>{1000, BN_CLICKED}));

  Log().clear();
  PressAt(ScreenOf(push, 10, 10));
  EXPECT_TRUE(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The button is 80 by 24, so (200, 100) is well outside it.
  ReleaseAt(ScreenOf(push, 200, 100));  // let go outside: no click
  EXPECT_TRUE(Commands().empty());
  PressAt(ScreenOf(push, 10, 10));
  ReleaseAt(ScreenOf(push, 12, 12));
  // The log has not been cleared since the abandoned press, so the single command belongs to this
  // second press alone.
  EXPECT_EQ(Commands().size(), 1u);

  Log().clear();
  SetFocus(push);
  SimulateKeyStroke(VK_SPACE);
  PumpPending();
  EXPECT_EQ(Commands().size(), 1u);

  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
  SendMessageA(push, BM_SETSTATE, FALSE, 0);
  EXPECT_FALSE(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED);

  EnableWindow(push, FALSE);
  Log().clear();
  // A disabled button ignores even a click made by message.
  SendMessageA(push, BM_CLICK, 0, 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Controls, AutomaticCheckBoxesAndRadioGroupsKeepTheirState) {
  HWND check = Make(WC_BUTTONA, "&Sound", BS_AUTOCHECKBOX, 1008, 10, 10, 80, 16);
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // WS_GROUP starts a group that runs until the next control with that style, in creation order.
  // A, B and C therefore form one group and D opens another; creating them in a different order
  // would change the grouping.
  HWND a = Make(WC_BUTTONA, "A", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 40, 80, 16);
  HWND b = Make(WC_BUTTONA, "B", BS_AUTORADIOBUTTON, 2, 10, 60, 80, 16);
  HWND c = Make(WC_BUTTONA, "C", BS_AUTORADIOBUTTON, 3, 10, 80, 80, 16);
  HWND next = Make(WC_BUTTONA, "D", BS_AUTORADIOBUTTON | WS_GROUP, 4, 10, 100, 80, 16);
  SendMessageA(next, BM_SETCHECK, BST_CHECKED, 0);
  // A is clicked first so that the click on C has a checked neighbour to clear.
  SendMessageA(a, BM_CLICK, 0, 0);
  SendMessageA(c, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(next, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
}

TEST_F(Controls, ProgressBarKeepsItsPositionInItsRange) {
  HWND bar = Make(PROGRESS_CLASSA, "", 0, 1018, 10, 10, 180, 15);
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 50));
  // Setting a position returns the previous one, here the initial 0.
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 20, 0), 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 20);
  // 80 lies beyond the range of 0 to 50 and is held at 50.
  SendMessageA(bar, PBM_SETPOS, 80, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
}

TEST_F(Controls, TooltipShowsAfterAShortHoverAndHidesOnAPress) {
  // Time comes from this clock, so the hover delay passes only when the test advances it and the
  // result does not depend on the machine's speed.
  lumo::base::TestClock clock(5000, SYSTEMTIME{2000, 1, 6, 1, 0, 0, 0, 0});
  HWND button = Make(WC_BUTTONA, "&S", BS_PUSHBUTTON, 1000, 10, 10, 40, 40);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent_,
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  char text[] = "Take a picture  (S)";
  // TTF_IDISHWND says the id field is a window handle, so the tool is the whole button and its
  // rectangle can stay empty.
  TOOLINFOA info{
      sizeof(TOOLINFOA), TTF_IDISHWND, parent_, reinterpret_cast<UINT_PTR>(button), RECT{},
      nullptr,           text,         0};
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The tip is shown the button's mouse traffic by relaying messages, here built by hand.
  MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  // No time has passed yet, so pumping must not show the tip.
  PumpPending();
  EXPECT_FALSE(IsWindowVisible(tip));
  clock.Advance(600);
  PumpPending();
  EXPECT_TRUE(IsWindowVisible(tip));
  char shown[64];
  GetWindowTextA(tip, shown, sizeof shown);
  EXPECT_STREQ(shown, text);
  MSG press{button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), 0, {}};
  // The press hides the tip while it is being relayed, without waiting for a pump.
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
  EXPECT_FALSE(IsWindowVisible(tip));
  // Destroyed while the test clock still exists; TearDown runs only after that local is gone.
  DestroyWindow(tip);
}

}  // namespace
}  // namespace lumo::ui::test
