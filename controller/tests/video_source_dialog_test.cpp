// The Video Source dialog driven as a user drives it: every change reaches the running picture
// at once, OK stores the settings, Cancel puts back the opening ones, and each frame moves the
// controls that follow the automatic exposure and white balance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controller/dialog_resources.h"
#include "controller/tests/camera_profiles.h"
#include "controller/tests/dialog_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace lumo::controller_test {
namespace {

using namespace lumo::controller;

// The registry holds numbers as unsigned 32-bit values, so a negative setting is stored as its
// two's complement: -20 becomes 4294967276.
uint32_t Dword(int32_t value) { return static_cast<uint32_t>(value); }

// Compares the whole record byte for byte, so a change in a field no test names still counts as a
// difference.
bool SameSource(const CSVideoSource& a, const CSVideoSource& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sends the dialog the message a trackbar sends its parent: request in the low word, position in
// the high word, and the trackbar's handle as lParam. The position travels as 16 bits, -37 as
// 0xFFDB, so its sign has to survive the reading. The thumb itself is not moved here; a new
// position afterwards is the dialog's doing.
void Scroll(HWND dialog, int trackbar, WORD request, int16_t position) {
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(request, static_cast<WORD>(position)),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, trackbar)));
}

class VideoSourceDialogTest : public DialogFixture {
 protected:
  // Manual exposure and white balance, away from every default.
  void StoreManualSettings() {
    // Has to run before Open, which takes the stored settings over. The numbers are in the units
    // of the fields: gamma 20 is 2.0, and blue 100 is the end of its range.
    registry_.SetText("Auto IRIS", "manual", false);
    registry_.SetText("Auto White Balance", "false", false);
    registry_.SetNumber("Red", Dword(-20));
    registry_.SetNumber("Green", 7);
    registry_.SetNumber("Blue", 100);
    registry_.SetNumber("Shutter", 300);
    registry_.SetNumber("Gain", 1500);
    registry_.SetNumber("Brightness", 128);
    registry_.SetText("Sharpness", "hard", false);
    registry_.SetNumber("Gamma", 20);
  }

  // Steps run in the order the windows open, each closing its own. Returns 1 for OK, 0 for Cancel
  // and -1 when the dialog is refused.
  int32_t Run(std::initializer_list<DialogStep> steps) {
    ModalScript script(steps);
    return api().VideoSourceDialog(nullptr);
  }
};

TEST_F(VideoSourceDialogTest, OpensOnTheRunningSource) {
  StoreManualSettings();
  Open(L1Profile());
  const int32_t result = Run({[&](HWND dialog) {
    SavePictureIfAsked(dialog, "video_source.png");
    EXPECT_EQ(SourceDialogHandle(), dialog);
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Video Source");
    struct Slider {
      int trackbar, edit;
      long min, max, value;
    };
    const Slider sliders[] = {
        {kBrightnessTrackbar, kBrightnessEdit, 0, 255, 128},
        {kShutterTrackbar, kShutterEdit, 10, 600, 300},
        {kGainTrackbar, kGainEdit, 1000, 3000, 1500},
        {kRedTrackbar, kRedEdit, -100, 100, -20},
        {kGreenTrackbar, kGreenEdit, -100, 100, 7},
        {kBlueTrackbar, kBlueEdit, -100, 100, 100},
    };
    for (const Slider& s : sliders) {
      SCOPED_TRACE(s.trackbar);
      EXPECT_EQ(TrackbarMin(dialog, s.trackbar), s.min);
      EXPECT_EQ(TrackbarMax(dialog, s.trackbar), s.max);
      EXPECT_EQ(TrackbarPosition(dialog, s.trackbar), s.value);
      EXPECT_EQ(TextOf(dialog, s.edit), std::to_string(s.value));
    }
    for (int colour : {kRedTrackbar, kGreenTrackbar, kBlueTrackbar}) {
      // Tick index 0 must lie at position 0, the neutral colour; the message returns -1 when there
      // is no such tick.
      EXPECT_EQ(SendDlgItemMessageA(dialog, colour, TBM_GETTIC, 0, 0), 0) << "tick at neutral";
    }
    EXPECT_TRUE(Checked(dialog, kExposureManual));
    EXPECT_FALSE(Checked(dialog, kExposureAuto) || Checked(dialog, kExposureBrightness));
    EXPECT_TRUE(Checked(dialog, kWhiteBalanceManual));
    EXPECT_FALSE(Checked(dialog, kWhiteBalanceAuto));
    EXPECT_EQ(ListSelection(dialog, kGammaList), 3) << "gamma 2.0 is not offered: 2.2 shows";
    EXPECT_EQ(ListEntry(dialog, kGammaList, 2), "1.8 (standard)");
    EXPECT_EQ(ListSelection(dialog, kSharpnessList), 2);
    EXPECT_EQ(ListEntry(dialog, kSharpnessList, 2), "hard");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kVideoFormatButton)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(result, 0);
  // The handle names the dialog only while it is open; Cancel clears it here, OK in a later test.
  EXPECT_EQ(SourceDialogHandle(), nullptr);
}

TEST_F(VideoSourceDialogTest, ChangesReachThePictureAtOnceAndCancelPutsBackTheOpening) {
  StoreManualSettings();
  Open(L1Profile());
  const CSVideoSource opening = world().colourSource;
  const int32_t result = Run({[&](HWND dialog) {
    SetFocus(GetDlgItem(dialog, kShutterTrackbar));
    Key(dialog, VK_NEXT);
    // A page is an eighth of the range: (600 - 10) / 8 = 73, and 300 + 73 = 373.
    EXPECT_EQ(world().colourSource.Shutter, 373);
    Choose(dialog, kGammaList, 0);
    EXPECT_EQ(world().colourSource.Gamma, 10);
    Choose(dialog, kSharpnessList, 0);
    EXPECT_EQ(world().colourSource.Sharpness, 0);
    Press(dialog, kWhiteBalanceAuto);
    EXPECT_EQ(world().colourSource.AutoWhiteBalance, 1);
    Press(dialog, kExposureAuto);
    // The mode numbers are 1 for automatic, 2 for the brightness target and 3 for manual.
    EXPECT_EQ(world().colourSource.IrisMode, 1);
    // The automatic exposure moves on meanwhile.
    Capture();
    Capture();
    // Shows that the shutter moved without the user touching it, so Cancel cannot get by with
    // undoing only the user's own changes.
    EXPECT_NE(world().colourSource.Shutter, opening.Shutter);
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(SameSource(world().colourSource, opening)) << "the opening exposure included";
  EXPECT_EQ(registry_.Text("Auto IRIS"), "manual");
  EXPECT_EQ(registry_.Number("Shutter"), 300u);
  // The stored 2.0 survives Cancel although the list showed 2.2; with OK it would become 22.
  EXPECT_EQ(registry_.Number("Gamma"), 20u);
  EXPECT_EQ(registry_.Text("Sharpness"), "hard");
}

TEST_F(VideoSourceDialogTest, TrackbarsMoveTheirValueWithinItsRange) {
  struct Case {
    const char* name;
    const char* iris;
    const char* setting;
    uint32_t stored;
    int trackbar;
    int key;  // 0: a thumb drag to `dragTo`
    int16_t dragTo;
    int32_t expected;  // the field afterwards
  };
  // A page is 255 / 8 = 31 for brightness, so 240 + 31 stops at 255 and 20 - 31 at 0; it is 2000 /
  // 8 = 250 for gain and 200 / 8 = 25 for the colours, which takes -20 to -45. Page down, right
  // and End go toward the maximum. In the last two rows the exposure mode does not use the
  // trackbar, so the stored value has to stay.
  const Case cases[] = {
      {"brightness page down", "target", "Brightness", 240, kBrightnessTrackbar, VK_NEXT, 0, 255},
      {"brightness page up", "target", "Brightness", 20, kBrightnessTrackbar, VK_PRIOR, 0, 0},
      {"brightness line down", "target", "Brightness", 20, kBrightnessTrackbar, VK_RIGHT, 0, 21},
      {"shutter page down adds an eighth", "manual", "Shutter", 300, kShutterTrackbar, VK_NEXT, 0,
       373},
      {"shutter page up", "manual", "Shutter", 50, kShutterTrackbar, VK_PRIOR, 0, 10},
      {"shutter bottom", "manual", "Shutter", 300, kShutterTrackbar, VK_END, 0, 600},
      {"gain top", "manual", "Gain", 1500, kGainTrackbar, VK_HOME, 0, 1000},
      {"gain page down", "manual", "Gain", 1500, kGainTrackbar, VK_NEXT, 0, 1750},
      {"red line up", "auto", "Red", Dword(-20), kRedTrackbar, VK_LEFT, 0, -21},
      {"red page up", "auto", "Red", Dword(-20), kRedTrackbar, VK_PRIOR, 0, -45},
      {"blue dragged below neutral", "auto", "Blue", 0, kBlueTrackbar, 0, -37, -37},
      {"shutter dragged", "manual", "Shutter", 300, kShutterTrackbar, 0, 450, 450},
      {"shutter dragged in auto exposure", "auto", "Shutter", 300, kShutterTrackbar, 0, 450, 300},
      {"brightness dragged in manual", "manual", "Brightness", 20, kBrightnessTrackbar, 0, 90, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.Clear();
    registry_.SetText("Auto IRIS", c.iris, false);
    // White balance is manual in every row, so the colour trackbars work whatever the exposure
    // mode.
    registry_.SetText("Auto White Balance", "false", false);
    registry_.SetNumber(c.setting, c.stored);
    Open(L1Profile());
    Run({[&](HWND dialog) {
      if (c.key != 0) {
        SetFocus(GetDlgItem(dialog, c.trackbar));
        Key(dialog, c.key);
      } else {
        // The sequence of a real drag. The closing TB_ENDTRACK carries position 0, which must not
        // be taken for a value: blue dragged to -37 stays -37.
        Scroll(dialog, c.trackbar, TB_THUMBTRACK, c.dragTo);
        Scroll(dialog, c.trackbar, TB_THUMBPOSITION, c.dragTo);
        Scroll(dialog, c.trackbar, TB_ENDTRACK, 0);
      }
      const CSVideoSource& s = world().colourSource;
      // The values are copied here, so the list has to be built after the key or the drag.
      const std::pair<int, int32_t> fields[] = {
          {kBrightnessTrackbar, s.Brightness},
          {kShutterTrackbar, s.Shutter},
          {kGainTrackbar, s.Gain},
          {kRedTrackbar, s.Red},
          {kBlueTrackbar, s.Blue},
      };
      for (const auto& [trackbar, value] : fields) {
        if (trackbar != c.trackbar) continue;
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(TrackbarPosition(dialog, c.trackbar), c.expected);
        // Relies on the field's id being one above that of its trackbar.
        EXPECT_EQ(TextOf(dialog, c.trackbar + 1), std::to_string(c.expected)) << "its field";
      }
      Key(dialog, VK_ESCAPE);
    }});
  }
}

TEST_F(VideoSourceDialogTest, ShutterFollowsTheTrackbarOnlyInManualExposure) {
  registry_.SetText("Auto IRIS", "auto", false);
  Open(L1Profile());
  const uint16_t opening = world().colourSource.Shutter;
  Run({[&](HWND dialog) {
    Scroll(dialog, kShutterTrackbar, TB_THUMBTRACK, 450);
    EXPECT_EQ(world().colourSource.Shutter, opening);
    // The drag is dropped before it reaches the source: not even an unchanged setting is applied.
    EXPECT_EQ(world().Count("colour", "SetCSVideoSource"), 0);
    Press(dialog, kExposureManual);
    EXPECT_EQ(world().colourSource.IrisMode, 3);
    EXPECT_TRUE(Enabled(dialog, kShutterTrackbar));
    // The same drag as before, so the exposure mode alone makes the difference.
    Scroll(dialog, kShutterTrackbar, TB_THUMBTRACK, 450);
    EXPECT_EQ(world().colourSource.Shutter, 450);
    Key(dialog, VK_ESCAPE);
  }});
}

TEST_F(VideoSourceDialogTest, TypedValuesAreClampedWhenTheFieldIsLeft) {
  struct Case {
    const char* iris;
    int edit;
    const char* typed;
    const char* shown;
    int trackbar;
  };
  // Values outside the range go to the nearer end, 900 to 600 and -5 to 0. Text that is only
  // partly a number is not refused: 7x ends at 10, the shutter's minimum. The mode in each row is
  // one in which the field can be edited.
  const Case cases[] = {
      {"target", kBrightnessEdit, "300", "255", kBrightnessTrackbar},
      {"target", kBrightnessEdit, "-5", "0", kBrightnessTrackbar},
      {"manual", kRedEdit, "-150", "-100", kRedTrackbar},
      {"manual", kBlueEdit, "42", "42", kBlueTrackbar},
      {"manual", kShutterEdit, "900", "600", kShutterTrackbar},
      {"manual", kShutterEdit, "7x", "10", kShutterTrackbar},
      {"manual", kGainEdit, "5", "1000", kGainTrackbar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " into " + std::to_string(c.edit));
    registry_.Clear();
    registry_.SetText("Auto IRIS", c.iris, false);
    registry_.SetText("Auto White Balance", "false", false);
    Open(L1Profile());
    Run({[&](HWND dialog) {
      Type(dialog, c.edit, c.typed);
      // Leaving the field is what clamps and applies; typing alone does not.
      Key(dialog, VK_TAB);
      EXPECT_EQ(TextOf(dialog, c.edit), c.shown);
      EXPECT_EQ(TrackbarPosition(dialog, c.trackbar), std::stol(c.shown));
      const CSVideoSource& s = world().colourSource;
      // Gain is the fallback, so a row for another field needs its own branch here, or it is
      // compared with the gain.
      const int32_t applied = c.edit == kBrightnessEdit ? s.Brightness
                              : c.edit == kRedEdit      ? s.Red
                              : c.edit == kBlueEdit     ? s.Blue
                              : c.edit == kShutterEdit  ? s.Shutter
                                                        : s.Gain;
      EXPECT_EQ(applied, std::stol(c.shown));
      Key(dialog, VK_ESCAPE);
    }});
  }
}

TEST_F(VideoSourceDialogTest, ControlsAreEnabledByModeCameraAndFormat) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    const char* iris;
    const char* whiteBalance;
    const char* colorFormat;
    // Control and expected state; controls not listed for a case go unchecked on opening.
    std::vector<std::pair<int, bool>> enabled;
  };
  // The rules the rows pin down: brightness works only with the brightness target, shutter and
  // gain only in manual exposure, and gain not at all on the camera of fixed gain. The Bayer
  // camera has no sharpness at either quality, and loses green as well at high speed. Grey
  // pictures lose the whole white balance group, but the sharpness list stays.
  const std::vector<Case> cases = {
      {"auto exposure",
       L1Profile(),
       "auto",
       "true",
       "STILL24",
       {{kBrightnessTrackbar, false},
        {kBrightnessEdit, false},
        {kShutterTrackbar, false},
        {kGainEdit, false},
        {kRedTrackbar, false},
        {kBlueEdit, false},
        {kWhiteBalanceManual, true}}},
      {"brightness target",
       L1Profile(),
       "target",
       "true",
       "STILL24",
       {{kBrightnessTrackbar, true},
        {kBrightnessEdit, true},
        {kShutterTrackbar, false},
        {kGainTrackbar, false}}},
      {"manual on a camera of fixed gain",
       S1Profile(),
       "manual",
       "false",
       "FAST16",
       {{kShutterTrackbar, true},
        {kShutterEdit, true},
        {kGainTrackbar, false},
        {kGainEdit, false},
        {kBrightnessTrackbar, false},
        {kSharpnessList, true},
        {kGreenTrackbar, true},
        {kGreenLabel, true}}},
      {"Bayer camera at high speed",
       L1Profile(),
       "manual",
       "false",
       "FAST24",
       {{kGainTrackbar, true},
        {kSharpnessList, false},
        {kSharpnessGroup, false},
        {kRedTrackbar, true},
        {kGreenTrackbar, false},
        {kGreenEdit, false},
        {kGreenLabel, false}}},
      {"Bayer camera at high quality",
       L1Profile(),
       "manual",
       "false",
       "STILL16",
       {{kSharpnessList, false}, {kGreenTrackbar, true}, {kGreenEdit, true}}},
      {"grey pictures have no white balance",
       S1Profile(),
       "manual",
       "false",
       "GRAY8",
       {{kWhiteBalanceGroup, false},
        {kWhiteBalanceAuto, false},
        {kWhiteBalanceManual, false},
        {kRedLabel, false},
        {kRedTrackbar, false},
        {kGreenEdit, false},
        {kBlueLabel, false},
        {kBlueEdit, false},
        {kSharpnessList, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.Clear();
    registry_.SetText("Auto IRIS", c.iris, false);
    registry_.SetText("Auto White Balance", c.whiteBalance, false);
    registry_.SetText("Color Format", c.colorFormat, false);
    Open(c.profile);
    Run({[&](HWND dialog) {
      for (const auto& [id, enabled] : c.enabled) EXPECT_EQ(Enabled(dialog, id), enabled) << id;
      // A radio click runs the rules again; what the camera rules out stays out.
      Press(dialog, kWhiteBalanceManual);
      Press(dialog, kExposureManual);
      // A camera of this CfaType keeps its gain disabled even after the click on manual exposure.
      if (c.profile.CfaType == 512) {
        EXPECT_FALSE(Enabled(dialog, kGainTrackbar));
      }
      // Manual white balance has been pressed by now, but a grey picture still has no colours to
      // set.
      if (std::string(c.colorFormat) == "GRAY8") {
        EXPECT_FALSE(Enabled(dialog, kRedTrackbar));
      }
      Key(dialog, VK_ESCAPE);
    }});
  }
}

TEST_F(VideoSourceDialogTest, EachFrameShowsWhatTheAutomaticsReached) {
  Open(L1Profile());  // automatic exposure and white balance by default
  Run({[&](HWND dialog) {
    // Writes into the simulated source directly, in place of the automatics. The Capture below has
    // to bring the values into the open dialog before it returns.
    world().colourSource.Shutter = 250;
    world().colourSource.Gain = 2000;
    world().colourSource.Red = 33;
    world().colourSource.Blue = -12;
    Capture();
    EXPECT_EQ(TextOf(dialog, kShutterEdit), "250");
    EXPECT_EQ(TrackbarPosition(dialog, kShutterTrackbar), 250);
    EXPECT_EQ(TextOf(dialog, kGainEdit), "2000");
    EXPECT_EQ(TextOf(dialog, kRedEdit), "33");
    EXPECT_EQ(TrackbarPosition(dialog, kBlueTrackbar), -12);
    // Taken over by the user, the controls stay where the user put them.
    Press(dialog, kExposureManual);
    Press(dialog, kWhiteBalanceManual);
    // The source moves behind the dialog again, but in manual mode a frame must not overwrite the
    // controls: 250 and 33 stay, not 270 and 44.
    world().colourSource.Shutter = 270;
    world().colourSource.Red = 44;
    Capture();
    EXPECT_EQ(TextOf(dialog, kShutterEdit), "250");
    EXPECT_EQ(TextOf(dialog, kRedEdit), "33");
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(SourceDialogHandle(), nullptr);
}

TEST_F(VideoSourceDialogTest, OkStoresTheConfirmedSettings) {
  registry_.SetNumber("Gamma", 20);
  registry_.SetText("Auto White Balance", "false", false);
  Open(L1Profile());
  const int32_t result = Run({[&](HWND dialog) {
    // Has to come first: the brightness field is enabled only with the brightness target.
    Press(dialog, kExposureBrightness);
    Type(dialog, kBrightnessEdit, "77");
    Key(dialog, VK_TAB);
    Choose(dialog, kSharpnessList, 0);
    // Enter while the value is still being typed: it counts, clamped as on leaving the field.
    Type(dialog, kRedEdit, "500");
    // The field still has the focus, so OK itself has to take in the pending text: 500 is clamped
    // to 100 and then stored.
    Key(dialog, VK_RETURN);
  }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(SourceDialogHandle(), nullptr);
  EXPECT_EQ(registry_.Text("Auto IRIS"), "target");
  EXPECT_EQ(registry_.Text("Auto White Balance"), "false");
  EXPECT_EQ(registry_.Number("Brightness"), 77u);
  EXPECT_EQ(registry_.Number("Red"), 100u);
  EXPECT_EQ(registry_.Number("Gamma"), 22u) << "the 2.2 shown for 2.0";
  EXPECT_EQ(registry_.Text("Sharpness"), "soft");
  EXPECT_EQ(world().colourSource.IrisMode, 2);
  EXPECT_EQ(world().colourSource.Red, 100);
  EXPECT_EQ(world().colourSource.Gamma, 22);
}

TEST_F(VideoSourceDialogTest, AFieldLeftAsTheDialogIsCancelledChangesNothing) {
  registry_.SetText("Auto IRIS", "target", false);
  registry_.SetNumber("Brightness", 40);
  Open(L1Profile());
  Run({[&](HWND dialog) {
    Type(dialog, kBrightnessEdit, "77");
    // Closing also takes the focus from the field, and that must not count as leaving it: the
    // typed 77 is dropped and 40 stays.
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(world().colourSource.Brightness, 40);
  world().calls.clear();
  Capture();
  EXPECT_EQ(world().Count("colour", "DoCS"), 1);
}

// One sample of each kind of text: caption, button, radio and list rows. The initialisers are
// positional and all members have one type, so a changed order still compiles but compares the
// wrong texts.
struct SourceDialogTexts {
  const char* caption;
  const char* cancel;
  const char* exposureAuto;
  const char* standardGamma;
  const char* standardSharpness;
};

// The parameter is true for Japanese. Deriving from the fixture above keeps its Run, while the
// TEST_F tests stay without a parameter.
class VideoSourceDialogTexts : public VideoSourceDialogTest,
                               public testing::WithParamInterface<bool> {};

TEST_P(VideoSourceDialogTexts, FollowTheLanguageChoice) {
  const bool japanese = GetParam();
  const SourceDialogTexts english{"Video Source", "Cancel", "Aut&o", "1.8 (standard)", "standard"};
  const SourceDialogTexts japaneseTexts{
      "\x83\x72\x83\x66\x83\x49 \x83\x5C\x81\x5B\x83\x58",
      "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B",
      "\x8E\xA9\x93\xAE(&O)",
      "\x82\x50\x81\x44\x82\x57\x81\x69\x95\x57\x8F\x80\x81\x6A",
      "\x95\x57\x8F\x80",
  };
  const SourceDialogTexts& expected = japanese ? japaneseTexts : english;
  if (japanese) UseJapanese();
  Open(S1Profile());
  Run({[&](HWND dialog) {
    if (japanese) SavePictureIfAsked(dialog, "video_source_ja.png");
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, expected.caption);
    EXPECT_EQ(TextOf(dialog, IDCANCEL), expected.cancel);
    EXPECT_EQ(TextOf(dialog, kExposureAuto), expected.exposureAuto);
    EXPECT_EQ(ListEntry(dialog, kGammaList, 2), expected.standardGamma);
    EXPECT_EQ(ListEntry(dialog, kSharpnessList, 1), expected.standardSharpness);
    Key(dialog, VK_ESCAPE);
  }});
}

// Bool() yields false and true, and the lambda turns them into readable endings of the test names,
// which have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, VideoSourceDialogTexts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Japanese") : std::string("English");
                         });

TEST_F(VideoSourceDialogTest, RefusedWithoutARunningPictureOrWhileOpen) {
  // Loading alone gives no running picture, hence the -1 below.
  ASSERT_TRUE(harness_.Load());
  EXPECT_EQ(api().VideoSourceDialog(nullptr), -1);
  Open(L1Profile());
  EXPECT_EQ(api().VideoSourceDialog(reinterpret_cast<HWND>(0x7777)), -1) << "no such parent";
  Run({[&](HWND dialog) {
    // A valid parent this time, so the refusal comes from the dialog already being open. It must
    // not disturb the open one, whose handle stays in place.
    EXPECT_EQ(api().VideoSourceDialog(dialog), -1);
    EXPECT_EQ(SourceDialogHandle(), dialog);
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(SourceDialogHandle(), nullptr);
}

TEST_F(VideoSourceDialogTest, ItsFormatButtonOpensTheFormatDialogAndFollowsTheNewRow) {
  Open(L1Profile());  // Full, zoomed in: the whole shutter range
  const uint16_t openingShutter = world().colourSource.Shutter;
  Run({[&](HWND dialog) {
         EXPECT_EQ(TrackbarMax(dialog, kShutterTrackbar), 600);
         // Returns only after the second step has closed the format dialog, so the range read next
         // is that of the new format.
         Press(dialog, kVideoFormatButton);
         // Half, zoomed out at high speed reads the whole field at half the exposure range.
         EXPECT_EQ(TrackbarMin(dialog, kShutterTrackbar), 5);
         EXPECT_EQ(TrackbarMax(dialog, kShutterTrackbar), 300);
         Key(dialog, VK_ESCAPE);
       },
       [&](HWND format) {
         char caption[64];
         GetWindowTextA(format, caption, sizeof caption);
         EXPECT_STREQ(caption, "Video Format");
         // Size first: at VGA this camera has the zoom radios disabled, at QVGA they can be
         // pressed.
         Choose(format, kSizeList, 1);
         Press(format, kZoomOut);
         Press(format, kHighSpeed);
         Press(format, IDOK);
       }});
  // The format was confirmed by its own OK, so the outer Cancel takes back neither the format nor
  // its shutter range, 600 / 2 = 300; it restores the source settings.
  EXPECT_EQ(world().colourSource.ShutterMax, 300) << "Cancel keeps the new row's bounds";
  EXPECT_EQ(world().colourSource.Shutter, openingShutter);
  EXPECT_EQ(registry_.Text("Display Size"), "Half");
}

}  // namespace
}  // namespace lumo::controller_test
