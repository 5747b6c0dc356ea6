// The version box of SettingTransDLL, through the library, answered as a user would answer it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/responders.h"
#include "platform/ui/simulated_input.h"
#include "transport/tests/busxfer_library.h"

namespace lumo::transport::test {
namespace {

constexpr char kCaption[] = "USB Plug-In for Digital Camera Capture Driver";
constexpr char kVersionLine[] = "USB Plug-In for Vistrel Driver Version 1.33 NX";
constexpr char kNotice[] = "Copyright (C) Orvik. All rights reserved.";
// The same with "Unauthorised copying prohibited." in Shift-JIS.
constexpr char kJapaneseNotice[] =
    "Copyright (C) Orvik. \x96\xB3\x92\x66\x95\xA1\x90\xBB\x82\xF0\x8B\xD6\x82\xB6\x82\xDC\x82\xB7"
    "\x81\x42";

// A null window or a failed read leaves the buffer empty, so a missing control shows up as a text
// mismatch. Text over 255 characters is cut.
std::string TextOf(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

using Answer = void (*)(HWND box);

// What the box showed while it was up, and how it was answered.
struct BoxVisit {
  Answer answer = nullptr;
  int shown = 0;
  std::string caption;
  std::string versionLine;
  std::string notice;
  HWND owner = nullptr;
  // Starts as true so that only a visit that saw a disabled owner can turn it false.
  bool ownerEnabled = true;
};

// Runs while the box is up. The answer comes last because it may end the box, and its texts and
// owner can be read only while it exists.
void Visit(HWND box, void* context) {
  auto& visit = *static_cast<BoxVisit*>(context);
  ++visit.shown;
  visit.caption = TextOf(box);
  visit.versionLine = TextOf(GetDlgItem(box, 1009));
  visit.notice = TextOf(GetDlgItem(box, IDC_STATIC));
  visit.owner = GetWindow(box, GW_OWNER);
  if (visit.owner != nullptr) visit.ownerEnabled = IsWindowEnabled(visit.owner);
  visit.answer(box);
}

void ClickOk(HWND box) { lumo::ui::SimulateClick(GetDlgItem(box, IDOK), 5, 5); }
void PressEnter(HWND) { lumo::ui::SimulateKeyStroke(VK_RETURN); }
void PressEscape(HWND) { lumo::ui::SimulateKeyStroke(VK_ESCAPE); }
// Posted rather than sent, so the box handles the close from its message loop after Visit has
// returned.
void CloseBox(HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }

class VersionBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(lib_.module, nullptr); }
  // The handler holds a pointer to `visit_`, so it is removed before the fixture goes away.
  void TearDown() override { lumo::ui::SetModalDialogHandler(nullptr, nullptr); }

  // Each call starts from a fresh visit, so `shown` counts the boxes of this call alone. The
  // handler must be in place before SettingTransDLL, which returns only once the box has been
  // answered.
  int32_t ShowBox(Answer answer) {
    visit_ = BoxVisit{};
    visit_.answer = answer;
    lumo::ui::SetModalDialogHandler(Visit, &visit_);
    return lib_.SettingTransDLL();
  }
  void SetOwner(HWND owner) {
    // Request 17 carries the handle as 32 bits; Transport::Setting widens it again without sign
    // extension.
    auto handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(owner));
    ASSERT_EQ(lib_.TransDLLSystemInformation(17, &handle), 1);
  }
  // Request 3 replaces the flag taken from the user's locale, so the expected notice doesn't
  // depend on the machine.
  void SetLanguage(int32_t japanese) { ASSERT_EQ(lib_.TransDLLSystemInformation(3, &japanese), 1); }

  BusxferLibrary lib_;
  BoxVisit visit_;
};

TEST_F(VersionBoxTest, OkGivesOneAndCancellingZero) {
  struct Case {
    const char* how;
    Answer answer;
    int32_t result;
  };
  const Case cases[] = {
      {"OK clicked", ClickOk, 1},
      {"Enter", PressEnter, 1},
      {"Escape", PressEscape, 0},
      {"closed", CloseBox, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(ShowBox(c.answer), c.result);
    EXPECT_EQ(visit_.shown, 1);
  }
}

TEST_F(VersionBoxTest, ShowsTheVersionAndTheNoticeInTheUsersLanguage) {
  struct Case {
    int32_t japanese;
    const char* notice;
  };
  // Twice each: the version line's addition is made to a fresh box every time.
  const Case cases[] = {{0, kNotice}, {1, kJapaneseNotice}, {0, kNotice}, {1, kJapaneseNotice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.japanese ? "Japanese" : "English");
    SetLanguage(c.japanese);
    // Escape gives 0; any other result ends the test before the texts are compared.
    ASSERT_EQ(ShowBox(PressEscape), 0);
    EXPECT_EQ(visit_.caption, kCaption);
    EXPECT_EQ(visit_.versionLine, kVersionLine);
    EXPECT_EQ(visit_.notice, c.notice);
  }
}

TEST_F(VersionBoxTest, OwnedOnceByTheWindowLastGiven) {
  HWND sheet = CreateWindowExA(0, "Button", "sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExA(0, "Button", "other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  SetOwner(other);
  // The second request overwrites the first, so `sheet` must own the box, not `other`.
  SetOwner(sheet);
  EXPECT_EQ(ShowBox(ClickOk), 1);
  EXPECT_EQ(visit_.owner, sheet);
  EXPECT_FALSE(visit_.ownerEnabled) << "a modal box disables its owner";
  // The owner must be usable again once the box has ended.
  EXPECT_TRUE(IsWindowEnabled(sheet));

  EXPECT_EQ(ShowBox(PressEscape), 0);
  // A null owner is also the default of a fresh visit, so this count proves that a box was really
  // seen.
  EXPECT_EQ(visit_.shown, 1);
  EXPECT_EQ(visit_.owner, nullptr) << "the owner is forgotten after the box";

  // A window that went away after it was given: the box still shows, unowned.
  SetOwner(other);
  // The handle is already stored by now; Transport::Setting tests it with IsWindow when the box is
  // shown and passes no owner if the window is gone.
  DestroyWindow(other);
  EXPECT_EQ(ShowBox(ClickOk), 1);
  EXPECT_EQ(visit_.shown, 1);
  EXPECT_EQ(visit_.owner, nullptr);
  DestroyWindow(sheet);
}

}  // namespace
}  // namespace lumo::transport::test
