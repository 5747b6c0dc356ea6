// The configuration sheet: choosing the transport plug-in the next open loads, the plug-in's own
// settings box, and the version page.
#include <gtest/gtest.h>
#include <strings.h>

#include <string>
#include <vector>

#include "controller/dialog_resources.h"
#include "controller/tests/dialog_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

namespace lumo::controller_test {
namespace {

using namespace lumo::controller;

// The list and the Preference button are children of the page, while OK and Cancel belong to the
// sheet, so tests need both handles. The answer changes with the selected page: ask again after
// switching.
HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string CaptionOf(HWND window) {
  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  return caption;
}

// DialogFixture has already put FAKEFULL into the plug-in folder as BUS.DLL, so a test that adds
// two plug-ins expects three entries.
class ConfigSheetTest : public DialogFixture {
 protected:
  // Loads the controller on the first call, so plug-ins and registry values must be in place
  // before it. The script has to exist while ConfigDialog runs, because the steps are played
  // inside that modal call. The load check is an EXPECT since ASSERT needs a function returning
  // void.
  int32_t Run(std::initializer_list<DialogStep> steps) {
    if (api().ConfigDialog == nullptr) {
      EXPECT_TRUE(harness_.Load());
    }
    ModalScript script(steps);
    return api().ConfigDialog(nullptr);
  }
  // The list's entries, in discovery order.
  static std::vector<std::string> Entries(HWND page) {
    std::vector<std::string> entries;
    for (int i = 0; i < ListCount(page, kPlugInList); ++i) {
      entries.push_back(ListEntry(page, kPlugInList, i));
    }
    return entries;
  }
};

// BUS.DLL, TWIN.DLL and the stored value carry one name in three spellings, so the match must
// ignore case. OTHER.DLL has no name set here and is listed under its file name, which is also
// what gets stored.
TEST_F(ConfigSheetTest, ShowsTheLastPlugInOfTheStoredNameAndStoresTheChoice) {
  harness_.AddPlugIn("FAKEFULL", "OTHER.DLL");
  harness_.AddPlugIn("FAKEFULL", "TWIN.DLL");
  world().transports["BUS.DLL"].name = "Shared Name";
  world().transports["TWIN.DLL"].name = "SHARED NAME";
  registry_.SetText("Current Driver", "shared name", false);
  std::vector<std::string> listed;
  const int32_t result = Run({[&](HWND sheet) {
    EXPECT_EQ(CaptionOf(sheet), "Setting for Orvik Vistrel Driver");
    HWND page = CurrentPage(sheet);
    listed = Entries(page);
    // A failing ASSERT leaves just this step, not the test; ModalScript then cancels the sheet, so
    // Run still returns.
    ASSERT_EQ(listed.size(), 3u);
    // The test does not rely on a discovery order. It works out the expected index from the list
    // itself: the highest one whose name matches.
    int last = -1;
    for (int i = 0; i < 3; ++i) {
      if (strcasecmp(listed[i].c_str(), "shared name") == 0) last = i;
    }
    EXPECT_EQ(ListSelection(page, kPlugInList), last);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, kPlugInList));
    // The one other plug-in.
    for (int i = 0; i < 3; ++i) {
      if (listed[i] == "OTHER.DLL") Choose(page, kPlugInList, i);
    }
    Press(sheet, IDOK);
  }});
  EXPECT_GT(result, 0);
  EXPECT_EQ(registry_.Text("Current Driver"), "OTHER.DLL");
}

// OK stores the shown entry even though the user picked nothing.
TEST_F(ConfigSheetTest, WithoutAStoredNameTheFirstIsShownAndOkStoresIt) {
  harness_.AddPlugIn("FAKEFULL", "SECOND.DLL");
  std::string first;
  const int32_t result = Run({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    EXPECT_EQ(ListSelection(page, kPlugInList), 0);
    first = ListEntry(page, kPlugInList, 0);
    Press(sheet, IDOK);
  }});
  EXPECT_GT(result, 0);
  EXPECT_EQ(registry_.Text("Current Driver"), first);
}

// Preference loads the selected plug-in just for its box: the recorded calls start with load and
// end with unload. FAKEFULL is also sent three system information requests before the box opens,
// FAKEMINIMAL none.
TEST_F(ConfigSheetTest, PreferenceOpensThePlugInsOwnBoxForThePage) {
  harness_.AddPlugIn("FAKEMINIMAL", "PLAIN.DLL");
  const int32_t result = Run({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    const std::vector<std::string> listed = Entries(page);
    for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
      SCOPED_TRACE(listed[i]);
      Choose(page, kPlugInList, i);
      // Cleared after the choice, so that what follows comes from the button alone.
      world().calls.clear();
      Press(page, kPreferenceButton);
      std::vector<std::string> seen;
      for (const Call& call : world().CallsOf(listed[i])) {
        seen.push_back(call.what);
        // Adds request and value to the name, so request 16 with value 1 reads
        // "TransDLLSystemInformation 16=1".
        if (call.what == "TransDLLSystemInformation") {
          seen.back() += " " + std::to_string(call.first) + "=" + std::to_string(call.second);
        }
      }
      // The fake records what it is handed as a signed 32-bit number, so the page handle is cut to
      // the same width before the comparison.
      const std::string owner =
          std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(page)));
      if (listed[i] == "BUS.DLL") {
        EXPECT_EQ(seen,
                  (std::vector<std::string>{
                      "load", "TransDLLSystemInformation 3=0", "TransDLLSystemInformation 16=1",
                      "TransDLLSystemInformation 17=" + owner, "SettingTransDLL", "unload"}));
      } else {
        EXPECT_EQ(seen, (std::vector<std::string>{"load", "SettingTransDLL", "unload"}));
      }
    }
    // Escape gives result 0 and drops the selections made in the loop.
    Key(sheet, VK_ESCAPE);
  }});
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(registry_.Text("Current Driver").has_value()) << "nothing is stored";
}

// Uses a harness of its own because the fixture's already holds BUS.DLL. Preference is pressed
// with nothing selected, and OK still ends the sheet with a positive result.
TEST_F(ConfigSheetTest, NoPlugInsLeavesTheListEmptyAndStoresNothing) {
  ControllerHarness bare;  // a controller without a plug-in folder
  ASSERT_TRUE(bare.Load());
  ModalScript script({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    EXPECT_EQ(ListCount(page, kPlugInList), 0);
    Press(page, kPreferenceButton);
    Press(sheet, IDOK);
  }});
  EXPECT_GT(bare.api().ConfigDialog(nullptr), 0);
  EXPECT_FALSE(registry_.Text("Current Driver").has_value());
}

TEST_F(ConfigSheetTest, AnInstallationListsTheUsbTransportByItsName) {
  ControllerHarness installed;  // the plug-in folder as installed: the USB transport alone
  installed.AddInstalledTransport();
  ASSERT_TRUE(installed.Load());
  ModalScript script({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    EXPECT_EQ(Entries(page), std::vector<std::string>{"Universal Serial Bus"});
    EXPECT_EQ(ListSelection(page, kPlugInList), 0);
    SavePictureIfAsked(sheet, "configuration.png");
    Key(sheet, VK_ESCAPE);
  }});
  EXPECT_EQ(installed.api().ConfigDialog(nullptr), 0);
}

TEST_F(ConfigSheetTest, VersionPage) {
  Run({[&](HWND sheet) {
    // Page indexes start at 0, so 1 is the second page; its handle can be fetched only after this
    // message.
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND page = CurrentPage(sheet);
    EXPECT_EQ(TextOf(page, kProductLine), "Orvik Vistrel Driver for Windows");
    EXPECT_EQ(TextOf(page, kVersionLine), "Version 4.03.00");
    SavePictureIfAsked(sheet, "configuration_version.png");
    Key(sheet, VK_ESCAPE);
  }});
}

// The locale has to be set before Run loads the controller and opens the sheet. Expected texts are
// Shift_JIS bytes, as the ANSI window calls return them.
TEST_F(ConfigSheetTest, JapaneseCaptionAndPage) {
  UseJapanese();
  Run({[&](HWND sheet) {
    // "ＯＲＶＩＫビストレルの設定"
    EXPECT_EQ(CaptionOf(sheet),
              "\x82\x6E\x82\x71\x82\x75\x82\x68\x82\x6A\x83\x72\x83\x58\x83\x67\x83\x8C\x83\x8B"
              "\x82\xCC\x90\xDD\x92\xE8");
    HWND page = CurrentPage(sheet);
    // "設定(&P)"
    EXPECT_EQ(TextOf(page, kPreferenceButton), "\x90\xDD\x92\xE8(&P)");
    Key(sheet, VK_ESCAPE);
  }});
}

}  // namespace
}  // namespace lumo::controller_test
