// The Video Format dialog driven as a user drives it: the sizes the camera offers, the rules for
// the zoom and quality choices, and OK applying, describing and storing the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/dialog_resources.h"
#include "controller/tests/camera_profiles.h"
#include "controller/tests/dialog_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/simulated_input.h"

namespace lumo::controller_test {
namespace {

using namespace lumo::controller;

class VideoFormatDialogTest : public DialogFixture {
 protected:
  // One step serves one window, in the order the windows open, so a window opened from within a
  // step is handled by the next one. Each step closes its own window, and the script has to exist
  // before the call, which blocks until the dialog is gone. The result is 1 for OK, 0 for Cancel
  // and -1 for a refusal.
  int32_t Run(std::initializer_list<DialogStep> steps) {
    ModalScript script(steps);
    return api().VideoFormatDialog(nullptr);
  }
};

TEST_F(VideoFormatDialogTest, ListsTheCamerasSizesAndWhereZoomingMeansSomething) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    // Indexed by list row, like `texts`: whether the zoom radios are enabled while that row is
    // selected.
    std::vector<bool> zoomable;
  };
  const std::vector<std::string> texts = {"VGA (640 x 480)", "QVGA (320 x 240)",
                                          "1/16 VGA (160 x 120)", "CIF (352 x 288)",
                                          "QCIF (176 x 144)"};
  const Case cases[] = {
      {"LUMO-S1: Double, Full, Half, CIF, QCIF", S1Profile(), {false, false, true, false, true}},
      {"LUMO-L1: sensor windows of a split table", L1Profile(), {false, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so what an earlier case stored has to go before the next Open.
    registry_.Clear();
    // A class other than the first row, so that the opening selection, row 3, proves the stored
    // value was read.
    registry_.SetText("Display Size", "CIF", false);
    Open(c.profile);
    Run({[&](HWND dialog) {
      SavePictureIfAsked(dialog, "video_format.png");
      ASSERT_EQ(ListCount(dialog, kSizeList), 5);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(ListEntry(dialog, kSizeList, i), texts[i]);
      EXPECT_EQ(ListSelection(dialog, kSizeList), 3) << "the current class";
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSizeList));
      for (int i = 0; i < 5; ++i) {
        Choose(dialog, kSizeList, i);
        EXPECT_EQ(Enabled(dialog, kZoomIn), c.zoomable[i]) << i;
        EXPECT_EQ(Enabled(dialog, kZoomOut), c.zoomable[i]) << i;
      }
      // Same order as the list rows, so one index serves the button, the row it must select and
      // the zoom rule.
      const int buttons[] = {kVgaButton, kQvgaButton, kSixteenthButton, kCifButton, kQcifButton};
      for (int i = 0; i < 5; ++i) {
        Press(dialog, buttons[i]);
        EXPECT_EQ(ListSelection(dialog, kSizeList), i);
        EXPECT_EQ(Enabled(dialog, kZoomIn), c.zoomable[i]) << "button " << i;
      }
      Key(dialog, VK_ESCAPE);
    }});
  }
}

TEST_F(VideoFormatDialogTest, OkAppliesDescribesAndStoresTheChoice) {
  struct Case {
    const char* name;
    int size;
    // Row of the depth list: 0 is 8-bit grey, 1 is 16 bits, 2 is 24 bits.
    int depth;
    int quality;  // the radio pressed, 0 for none
    int zoom;
    const char* colorFormat;
    const char* displaySize;
    const char* zoomWord;
    int32_t width, height;
    uint16_t bits;
  };
  // Quality and depth together make the stored word: high quality gives STILL, high speed FAST,
  // followed by the bits, while grey is GRAY8 without a quality. VGA is stored as Full and QVGA as
  // Half.
  const Case cases[] = {
      {"grey VGA", 0, 0, 0, kZoomIn, "GRAY8", "Full", "true", 640, 480, 8},
      {"16 bits of high quality", 1, 1, kHighQuality, kZoomOut, "STILL16", "Half", "false", 320,
       240, 16},
      {"16 bits of high speed", 1, 1, kHighSpeed, kZoomOut, "FAST16", "Half", "false", 320, 240,
       16},
      {"24-bit QCIF of high quality", 4, 2, kHighQuality, kZoomOut, "STILL24", "QCIF", "false", 176,
       144, 24},
      {"24-bit CIF zoomed in", 3, 2, kHighSpeed, kZoomIn, "FAST24", "CIF", "true", 352, 288, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.Clear();
    Open(L1Profile());
    const int32_t result = Run({[&](HWND dialog) {
      Choose(dialog, kSizeList, c.size);
      // The depth comes before the quality radio, because grey disables both quality radios; that
      // is why the grey row presses none.
      Choose(dialog, kDepthList, c.depth);
      EXPECT_EQ(Enabled(dialog, kHighQuality), c.depth != 0);
      EXPECT_EQ(Enabled(dialog, kHighSpeed), c.depth != 0);
      if (c.quality != 0) Press(dialog, c.quality);
      Press(dialog, c.zoom);
      Key(dialog, VK_RETURN);
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(registry_.Text("Color Format"), c.colorFormat);
    EXPECT_EQ(registry_.Text("Display Size"), c.displaySize);
    EXPECT_EQ(registry_.Text("Zoom"), c.zoomWord);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(api().GetDestFormat(&header), 1);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biBitCount, c.bits);
    // Bitmap rows are padded to 4 bytes. For 176 pixels of 24 bits: (4224 + 31) / 32 = 132, times
    // 4 is 528 bytes, and 144 rows make 76032. That is the smallest picture in the table, so the
    // 4800 floor decides none of these cases.
    const uint32_t stride = (static_cast<uint32_t>(c.width) * c.bits + 31) / 32 * 4;
    EXPECT_EQ(header.biSizeImage, std::max(4800u, stride * static_cast<uint32_t>(c.height)));
    EXPECT_EQ(world().colourFormat.BitCount, c.bits) << "the running picture has it";
    // The next capture drops a frame of the old geometry.
    destination_.assign(header.biSizeImage, 0);
    // Forgets the calls made so far, so that the count below covers this one capture: the dropped
    // frame and the one delivered.
    world().calls.clear();
    Capture();
    EXPECT_EQ(world().Count("BUS.DLL", "GetFrameTransDLL"), 2);
  }
}

TEST_F(VideoFormatDialogTest, CancelChangesNothing) {
  Open(L1Profile());
  const CSVideoFormat before = world().colourFormat;
  const int32_t result = Run({[&](HWND dialog) {
    Choose(dialog, kSizeList, 4);
    Choose(dialog, kDepthList, 0);
    Key(dialog, VK_ESCAPE);
  }});
  EXPECT_EQ(result, 0);
  // Unlike the source dialog, this one applies nothing while it is open; the choices wait for OK.
  EXPECT_EQ(world().Count("colour", "SetCSVideoFormat"), 0);
  EXPECT_EQ(world().colourFormat.ColorFormat, before.ColorFormat);
  EXPECT_FALSE(registry_.Text("Color Format").has_value());
}

TEST_F(VideoFormatDialogTest, ShiftShowsMoreWhichShowsTheHardwareReport) {
  // Longer than the 128 bytes the controller asks for, so the box has to show 127 characters, with
  // one byte left for the terminator.
  world().transports["BUS.DLL"].hardware = std::string(300, 'h');
  Open(L1Profile());
  Run({[&](HWND dialog) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kMoreButton)));
    Key(dialog, VK_ESCAPE);
  }});
  // Shift counts as the dialog opens: the step releases it first of all, and the button is visible
  // all the same.
  ui::SetKeyDown(VK_SHIFT, true);
  Run({[&](HWND dialog) {
         ui::SetKeyDown(VK_SHIFT, false);
         EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kMoreButton)));
         // Opens the box modally: the second step runs inside this call, and Escape reaches the
         // dialog only after the box has closed.
         Press(dialog, kMoreButton);
         Key(dialog, VK_ESCAPE);
       },
       [&](HWND box) {
         char caption[64];
         GetWindowTextA(box, caption, sizeof caption);
         EXPECT_STREQ(caption, "Hardware Information");
         EXPECT_EQ(TextOf(box, IDOK), "CLOSE");
         EXPECT_EQ(TextOf(box, kHardwareText), std::string(127, 'h'));
         Press(box, IDOK);
       }});
  ui::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(world().Count("BUS.DLL", "GetHardwareInformation"), 1);
  for (const Call& call : world().CallsOf("BUS.DLL")) {
    if (call.what == "GetHardwareInformation") {
      EXPECT_EQ(call.first, 128);
    }
  }
}

// The expected texts are byte escapes compared with what the ANSI calls return, so the encoding of
// the source file does not matter. The size entries are the same in both languages.
TEST_F(VideoFormatDialogTest, JapaneseTexts) {
  UseJapanese();
  Open(L1Profile());
  Run({[&](HWND dialog) {
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "\x83\x72\x83\x66\x83\x49\x8C\x60\x8E\xAE");
    EXPECT_EQ(ListEntry(dialog, kDepthList, 0),
              "\x81\x40\x82\x57\x83\x72\x83\x62\x83\x67 "
              "\x83\x4F\x83\x8C\x83\x43\x83\x58\x83\x50\x81\x5B\x83\x8B");
    EXPECT_EQ(ListEntry(dialog, kDepthList, 2),
              "\x82\x51\x82\x53\x83\x72\x83\x62\x83\x67 \x83\x4A\x83\x89\x81\x5B");
    EXPECT_EQ(TextOf(dialog, kZoomIn), "\x83\x59\x81\x5B\x83\x80\x83\x43\x83\x93(&I)");
    EXPECT_EQ(ListEntry(dialog, kSizeList, 0), "VGA (640 x 480)");
    Key(dialog, VK_ESCAPE);
  }});
}

TEST_F(VideoFormatDialogTest, RefusedWithoutARunningPicture) {
  // Loaded but never opened, so there is no running picture. The refusal is -1, distinct from the
  // 0 of Cancel, and needs no script because no window appears.
  ASSERT_TRUE(harness_.Load());
  EXPECT_EQ(api().VideoFormatDialog(nullptr), -1);
}

}  // namespace
}  // namespace lumo::controller_test
