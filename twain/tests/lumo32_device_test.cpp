// The capture driver the main window starts with and the Device button's dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "platform/vfw/vfw.h"
#include "twain/main_window.h"
#include "twain/tests/shown_boxes.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

constexpr int kDeviceList = 1012;

// The buffer starts zeroed, so a control without text gives an empty string; text beyond 255
// characters is cut.
std::string Text(HWND window, int id) {
  char text[256] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// Asks the live window's capture driver for its own name, whereas Text reads what a control
// displays. The tests compare both, so a label that changes without the connection, or the
// reverse, is caught.
std::string ConnectedDriver(HWND window) {
  char name[128] = {};
  SendDlgItemMessageA(window, kLiveWindowId, WM_CAP_DRIVER_GET_NAME, sizeof name,
                      reinterpret_cast<LPARAM>(name));
  return name;
}

// Call this before the TwainApplication is built, since the stored name is meant to decide the
// driver it starts with. A failed ASSERT leaves only this helper; the calling test runs on.
void StoreDriverName(const char* name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvik\\Lumo\\TWAIN_32", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // REG_SZ data counts its terminating null, hence the size plus one.
  RegSetValueExA(key, "CaptureDevice", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                 static_cast<DWORD>(std::string(name).size() + 1));
  RegCloseKey(key);
}

// What the user does in the device dialog: each step picks a list entry and presses OK, or
// presses Cancel (entry -1); what the dialog showed is recorded.
struct DeviceDialogUser {
  explicit DeviceDialogUser(std::vector<int> plan) : steps(std::move(plan)) {}

  std::vector<int> steps;
  // Index of the next step; zero also marks the first call of Act, so the list is recorded once.
  size_t next = 0;
  std::vector<std::string> entries;
  // CB_GETCURSEL answers -1 when nothing is selected, so -2 remains only if Act never recorded the
  // dialog.
  int selectedAtOpening = -2;
  std::vector<bool> cancelEnabled;  // before each step

  // Static so that it can serve as the plain callback; the context carries the object whose plan
  // it plays.
  static void Act(HWND dialog, void* context) {
    auto* user = static_cast<DeviceDialogUser*>(context);
    const HWND list = GetDlgItem(dialog, kDeviceList);
    if (user->next == 0) {
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      EXPECT_STREQ(caption, "Change capture driver");
      const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        char entry[128] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        user->entries.emplace_back(entry);
      }
      user->selectedAtOpening = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
    }
    // A step that closes the dialog ends the loop, while one that leaves it open lets the next
    // step run in the same call.
    while (user->next < user->steps.size() && IsWindow(dialog)) {
      // Advanced before the click, because the sent click runs the dialog's code before it
      // returns.
      const int step = user->steps[user->next++];
      user->cancelEnabled.push_back(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE);
      if (step < 0) {
        SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      } else {
        // CB_SETCURSEL raises no selection-change notification, so the choice counts through what
        // OK finds selected.
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(step), 0);
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      }
    }
  }
};

// Each test prepares its cameras or registry, builds app_, brings it to state 5 and then plays a
// plan through Run.
class DeviceDialog : public testing::Test {
 protected:
  void Run(DeviceDialogUser& user) {
    // Installed before the press, so that the handler is in place when the button opens its modal
    // dialog.
    ui::SetModalDialogHandler(DeviceDialogUser::Act, &user);
    app_->Press(kCaptureDeviceButton);
    // The handler holds a pointer to the caller's local object, so it must not outlive this call.
    ui::SetModalDialogHandler(nullptr, nullptr);
  }

  lumo::test::ScopedLumoHome home_;
  ShownBoxes boxes_;
  // Built by each test, so that registry values can be stored first. Declared last, it is
  // destroyed before the boxes and the home.
  std::unique_ptr<TwainApplication> app_;
};

TEST_F(DeviceDialog, StartsWithTheStoredDriverAndOffersEveryAcceptedOne) {
  StoreDriverName(kListedCamera);
  app_ = std::make_unique<TwainApplication>("F-OL");
  app_->Reach(5);
  const HWND window = app_->SourceWindow();
  EXPECT_EQ(Text(window, kDriverText), kListedCamera);
  EXPECT_EQ(ConnectedDriver(window), kListedCamera);

  DeviceDialogUser user({-1});
  Run(user);
  EXPECT_EQ(user.entries, (std::vector<std::string>{kFamilyCamera, kListedCamera}));
  EXPECT_EQ(user.selectedAtOpening, 1);
  // Cancel changes nothing.
  EXPECT_EQ(ConnectedDriver(window), kListedCamera);
  // The name alone would not reveal a close followed by a reconnect; the count does.
  EXPECT_EQ((*app_).cameras()[TestCamera::kListed].closes, 0);
}

TEST_F(DeviceDialog, OkSwitchesTheLiveVideoToTheChosenDriver) {
  app_ = std::make_unique<TwainApplication>("FL");
  app_->Reach(5);
  const HWND window = app_->SourceWindow();
  // Set before the switch, so that the new driver already has this format when it is connected.
  app_->cameras()[TestCamera::kListed].format = TestPictureFormat(320, 240, 24, 0);
  DeviceDialogUser user({1});
  Run(user);
  EXPECT_EQ(user.selectedAtOpening, 0);
  EXPECT_EQ(ConnectedDriver(window), kListedCamera);
  EXPECT_EQ(Text(window, kDriverText), kListedCamera);
  EXPECT_EQ(app_->cameras()[TestCamera::kFamily].closes, 1);
  // The live window is fitted to the new driver's picture.
  RECT live{};
  GetWindowRect(GetDlgItem(window, kLiveWindowId), &live);
  // 320 by 240 scaled by 0.55 gives 176 by 132, which keeps the 4:3 shape.
  EXPECT_EQ(live.right - live.left, 176);
  EXPECT_EQ(live.bottom - live.top, 132);
  // Pictures now come from it.
  const int grabs = app_->cameras()[TestCamera::kListed].grabs;
  // The count was read just before the press, so earlier grabs don't matter and exactly one more
  // is expected.
  app_->Press(kTakePictureButton);
  EXPECT_EQ(app_->cameras()[TestCamera::kListed].grabs, grabs + 1);
}

TEST_F(DeviceDialog, AFailedSwitchKeepsTheDialogOpenWithoutCancelUntilADriverWorks) {
  app_ = std::make_unique<TwainApplication>("FL");
  app_->Reach(5);
  const HWND window = app_->SourceWindow();
  // Makes the listed camera refuse to open, so step 1 fails and step 0 goes back to the family
  // camera.
  app_->cameras()[TestCamera::kListed].openResult = 0;
  DeviceDialogUser user({1, 0});
  Run(user);
  // An ASSERT, because the next lines index the first box.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Cannot use this capture device.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "ERROR - Lumo TWAIN_32");
  // Cancel is enabled before the failed choice and disabled before the second step.
  EXPECT_EQ(user.cancelEnabled, (std::vector<bool>{true, false}));
  EXPECT_EQ(ConnectedDriver(window), kFamilyCamera);
  EXPECT_EQ(Text(window, kDriverText), kFamilyCamera);
}

}  // namespace
}  // namespace lumo::twain::test
