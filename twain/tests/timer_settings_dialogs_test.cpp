// The self-timer and sound reaction settings dialogs on the headless display, driven the way a
// user drives them: slider notifications, the check box, OK, Cancel and the close box.
#include <gtest/gtest.h>

#include <string>

#include "levelmeter/audiogauge.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "tests/support/scoped_env.h"
#include "tests/support/staged_library.h"
#include "twain/self_timer_dialog.h"
#include "twain/sound_reaction_dialog.h"

namespace lumo::twain {
namespace {

std::string ItemText(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Moves a slider as the user drags it: the position, then the notification to the dialog.
void Drag(HWND dialog, int id, int position) {
  HWND slider = GetDlgItem(dialog, id);
  // Setting the position does not notify the parent, so the scroll message has to follow. It
  // carries no position in its high word, which leaves the dialog to ask the slider.
  SendMessageA(slider, TBM_SETPOS, TRUE, position);
  SendMessageA(dialog, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(slider));
}

LRESULT Slider(HWND dialog, int id, UINT message) {
  return SendDlgItemMessageA(dialog, id, message, 0, 0);
}

// The top left corner in the dialog's client coordinates, which can be negative when a control
// reaches above the client area.
POINT PlaceOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  POINT corner{rect.left, rect.top};
  ScreenToClient(dialog, &corner);
  return corner;
}

struct MarkerColours {
  int red = 0;
  int green = 0;
};

// The pure red and pure green pixels the marker control shows.
MarkerColours ColoursOf(HWND dialog, int id) {
  HWND marker = GetDlgItem(dialog, id);
  // Has any pending painting done now, so the pixels read below are the finished marker.
  UpdateWindow(marker);
  RECT client{};
  GetClientRect(marker, &client);
  MarkerColours seen;
  HDC dc = GetDC(marker);
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      // Only exact matches count; blended or shaded pixels are left out of both sums.
      if (pixel == RGB(255, 0, 0)) ++seen.red;
      if (pixel == RGB(0, 255, 0)) ++seen.green;
    }
  }
  ReleaseDC(marker, dc);
  return seen;
}

class SettingsDialogs : public testing::Test {
 protected:
  // The dialogs write to the meter of the whole process, so each test starts by putting it back.
  void SetUp() override {
    const LevelEventValues defaults{0, 20, 35, 127};
    ASSERT_EQ(lmSetEventValue(&defaults, 15), 1);
    ASSERT_EQ(lmSetLevelVal(1.0f), 1);
  }
  void TearDown() override { lumo::ui::SetModalDialogHandler(nullptr, nullptr); }

  // Only the driver's address is kept, so the driver must live until the dialog has returned. The
  // lambda captures nothing, which lets it serve as a plain function pointer; the driver reaches
  // it through the context.
  template <typename Driver>
  void Drive(Driver& driver) {
    lumo::ui::SetModalDialogHandler(
        [](HWND dialog, void* context) { (*static_cast<Driver*>(context))(dialog); }, &driver);
  }

  lumo::test::StagedLibrary source_{"twain_32/Lumo32.ds"};
  lumo::test::ScopedEnv input_{"LUMO_WAVEIN", "none"};
};

TEST_F(SettingsDialogs, SelfTimerDialogShowsTheWaitAndOkStoresTheChoice) {
  SelfTimerChoice choice{2, true};  // a stored 2 shows as 3
  std::string shown;
  std::string moved;
  auto driver = [&](HWND dialog) {
    EXPECT_EQ(Slider(dialog, kWaitSlider, TBM_GETPOS), 3);
    EXPECT_EQ(Slider(dialog, kWaitSlider, TBM_GETRANGEMIN), 3);
    EXPECT_EQ(Slider(dialog, kWaitSlider, TBM_GETRANGEMAX), 12);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundAssistBox), BST_CHECKED);
    shown = ItemText(dialog, kWaitLabel);
    // The label is read again before OK is sent, which shows that it follows the slider while the
    // dialog is open.
    Drag(dialog, kWaitSlider, 11);
    moved = ItemText(dialog, kWaitLabel);
    // The box was checked, so one click clears it, and the choice must come back without sound
    // assist.
    SendDlgItemMessageA(dialog, kSoundAssistBox, BM_CLICK, 0, 0);
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  };
  Drive(driver);
  ASSERT_TRUE(RunSelfTimerDialog(nullptr, source_.module(), choice));
  EXPECT_EQ(shown, "3s");
  EXPECT_EQ(moved, "11s");
  EXPECT_EQ(choice.wait, 11);
  EXPECT_FALSE(choice.soundAssist);
}

TEST_F(SettingsDialogs, SelfTimerDialogCancelKeepsTheChoice) {
  SelfTimerChoice choice{7, false};
  auto driver = [&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, kWaitLabel), "7s");
    Drag(dialog, kWaitSlider, 4);
    SendDlgItemMessageA(dialog, kSoundAssistBox, BM_CLICK, 0, 0);
    // The close box counts as Cancel: the slider and the box have both been changed by now, yet
    // the choice must come back as it went in.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
  };
  Drive(driver);
  EXPECT_FALSE(RunSelfTimerDialog(nullptr, source_.module(), choice));
  EXPECT_EQ(choice.wait, 7);
  EXPECT_FALSE(choice.soundAssist);
}

// Moves both threshold sliders and the gain, checks they reach the meter at once, then ends
// the dialog with `ending`.
struct SoundDriver {
  // The checks rely on the state the test prepares: a gain of 1.5 and thresholds of 20 and 35.
  WPARAM ending;
  UINT endingMessage = WM_COMMAND;
  // The checks below run only if the dialog really opened, so the tests look at this flag
  // afterwards.
  bool opened = false;
  void operator()(HWND dialog) {
    opened = true;
    EXPECT_EQ(Slider(dialog, kGainSlider, TBM_GETPOS), 15);
    EXPECT_EQ(ItemText(dialog, kGainLabel), "1.5");
    // Each threshold slider is bounded by the other one's value, so the two cannot cross.
    EXPECT_EQ(Slider(dialog, kLowSlider, TBM_GETRANGEMAX), 35);
    EXPECT_EQ(Slider(dialog, kHighSlider, TBM_GETRANGEMIN), 20);
    EXPECT_EQ(Slider(dialog, kHighSlider, TBM_GETRANGEMAX), 127);

    // The slider counts tenths, so 37 is a gain of 3.7.
    Drag(dialog, kGainSlider, 37);
    EXPECT_FLOAT_EQ(lmGetLevelVal(), 3.7f);
    EXPECT_EQ(ItemText(dialog, kGainLabel), "3.7");
    // The upper slider has to move first. Until it does, the lower one ends at 35 and could not
    // reach 50.
    Drag(dialog, kHighSlider, 80);
    Drag(dialog, kLowSlider, 50);
    LevelEventValues now{};
    lmGetEventValue(&now);
    EXPECT_EQ(now.LevelLow, 50);
    EXPECT_EQ(now.LevelHigh, 80);
    EXPECT_EQ(Slider(dialog, kLowSlider, TBM_GETRANGEMAX), 80);
    EXPECT_EQ(Slider(dialog, kHighSlider, TBM_GETRANGEMIN), 50);
    for (const int id : {kLowLabel, kLowEndLabel}) EXPECT_EQ(ItemText(dialog, id), "50");
    for (const int id : {kHighLabel, kHighEndLabel}) EXPECT_EQ(ItemText(dialog, id), "80");

    // The markers' tips on the thresholds of the meter, two pixels a level.
    const POINT low = PlaceOf(dialog, kLowMarker);
    const POINT high = PlaceOf(dialog, kHighMarker);
    // 30 levels at two pixels each put the markers 60 pixels apart.
    EXPECT_EQ(high.x - low.x, (80 - 50) * 2);
    EXPECT_EQ(low.y, -3);
    EXPECT_EQ(high.y, 46);

    // The test picture swaps on loud then quiet, not on quiet alone.
    HWND first = GetDlgItem(dialog, kTestPictureFirst);
    HWND second = GetDlgItem(dialog, kTestPictureSecond);
    EXPECT_TRUE(IsWindowVisible(first));
    // 101 with no 100 before it leaves the first picture in place; the pair 100 and then 101 swaps
    // it.
    SendMessageA(dialog, WM_USER + 100, 101, 0);
    EXPECT_TRUE(IsWindowVisible(first));
    SendMessageA(dialog, WM_USER + 100, 100, 0);
    SendMessageA(dialog, WM_USER + 100, 101, 0);
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(IsWindowVisible(second));
    SendMessageA(dialog, endingMessage, ending, 0);
  }
};

// The note reads "Over red level", then "under green level": the marker of the green end is
// green, the one of the red end red.
TEST_F(SettingsDialogs, SoundReactionMarkersWearTheColoursOfTheirZones) {
  MarkerColours low;
  MarkerColours high;
  auto driver = [&](HWND dialog) {
    low = ColoursOf(dialog, kLowMarker);
    high = ColoursOf(dialog, kHighMarker);
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  };
  Drive(driver);
  // 0 means OK here and 1 means cancelled, the reverse of RunSelfTimerDialog, which returns true
  // for OK.
  EXPECT_EQ(RunSoundReactionDialog(nullptr, source_.module()), 0);
  EXPECT_GT(low.green, 0);
  EXPECT_EQ(low.red, 0);
  EXPECT_GT(high.red, 0);
  EXPECT_EQ(high.green, 0);
}

TEST_F(SettingsDialogs, SoundReactionDialogOkKeepsTheNewValues) {
  ASSERT_EQ(lmSetLevelVal(1.5f), 1);
  SoundDriver driver{IDOK};
  Drive(driver);
  EXPECT_EQ(RunSoundReactionDialog(nullptr, source_.module()), 0);
  ASSERT_TRUE(driver.opened);
  LevelEventValues now{};
  lmGetEventValue(&now);
  EXPECT_EQ(now.LevelLow, 50);
  EXPECT_EQ(now.LevelHigh, 80);
  EXPECT_FLOAT_EQ(lmGetLevelVal(), 3.7f);
}

TEST_F(SettingsDialogs, SoundReactionDialogCancelOrCloseRestoresThresholdsAndGain) {
  for (const UINT ending : {WM_COMMAND, WM_CLOSE}) {
    ASSERT_EQ(lmSetLevelVal(1.5f), 1);
    // WM_COMMAND needs IDCANCEL to say which button it was, while WM_CLOSE takes no parameter.
    SoundDriver driver{ending == WM_COMMAND ? static_cast<WPARAM>(IDCANCEL) : 0, ending};
    Drive(driver);
    EXPECT_EQ(RunSoundReactionDialog(nullptr, source_.module()), 1);
    ASSERT_TRUE(driver.opened);
    LevelEventValues now{};
    lmGetEventValue(&now);
    // The driver saw 50, 80 and 3.7 on the meter while the dialog was open, so leaving it must
    // actively write the old values back. The second pass depends on that, as its driver expects
    // 20 and 35 again.
    EXPECT_EQ(now.LevelLow, 20);
    EXPECT_EQ(now.LevelHigh, 35);
    EXPECT_FLOAT_EQ(lmGetLevelVal(), 1.5f);
    EXPECT_EQ(lmDestroyLevelMeter(), 1);
  }
}

}  // namespace
}  // namespace lumo::twain
