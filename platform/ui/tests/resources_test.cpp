// Dialogs, icons and cursors found through a real module's resource table, as a deliverable or a
// language library supplies them.
#include <gtest/gtest.h>

#include "platform/base/modules.h"
#include "platform/ui/icons.h"
#include "platform/ui/responders.h"
#include "platform/ui/tests/ui_test_support.h"
#include "tests/support/scoped_env.h"

namespace lumo::ui::test {
namespace {

struct Seen {
  Picture picture;
  RECT icon{};    // the icon static, in the picture's coordinates
  RECT button{};  // the icon button, likewise
  char caption[32] = {};
};

RECT InPicture(HWND dialog, int id) {
  RECT window;
  RECT item;
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, id), &item);
  OffsetRect(&item, -window.left, -window.top);
  return item;
}

void LookAndClose(HWND dialog, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->picture = PictureOf(dialog);
  seen->icon = InPicture(dialog, 1044);
  seen->button = InPicture(dialog, 1000);
  GetWindowTextA(dialog, seen->caption, sizeof seen->caption);
  EndDialog(dialog, 7);
}

INT_PTR PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ModuleResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ =
        LoadLibraryA((lumo::test::StageDir() / "lib/lumo/test_modules/UIRES.DLL").string().c_str());
  }
  static void TearDownTestSuite() { FreeLibrary(module_); }
  void SetUp() override { ASSERT_NE(module_, nullptr); }
  INT_PTR Show(LPCSTR name, Seen* seen) {
    SetModalDialogHandler(LookAndClose, seen);
    INT_PTR result = DialogBoxParamA(module_, name, nullptr, PlainDialog, 0);
    SetModalDialogHandler(nullptr, nullptr);
    return result;
  }
  static HMODULE module_;
};
HMODULE ModuleResources::module_ = nullptr;

TEST_F(ModuleResources, ADialogTemplateOpensByNumberAndByName) {
  for (LPCSTR name : {MAKEINTRESOURCEA(102), "#102", "versionbox"}) {
    Seen seen;
    EXPECT_EQ(Show(name, &seen), 7);
    EXPECT_STREQ(seen.caption, "Version");
  }
  Seen unused;
  EXPECT_EQ(Show(MAKEINTRESOURCEA(103), &unused), -1);
  EXPECT_EQ(CreateDialogParamA(module_, "NOSUCHBOX", nullptr, PlainDialog, 0), nullptr);
}

TEST_F(ModuleResources, TheTemplatesIconsComeFromTheSameModule) {
  Seen seen;
  ASSERT_EQ(Show(MAKEINTRESOURCEA(102), &seen), 7);
  const Picture& p = seen.picture;
  // The text-form icon at the static's corner, one pixel per character.
  LONG x = seen.icon.left;
  LONG y = seen.icon.top;
  EXPECT_EQ(p.At(x, y), 0xFF0000u);
  EXPECT_EQ(p.At(x + 3, y + 1), 0x00FF00u);
  EXPECT_EQ(p.At(x, y + 3), 0x0000FFu);
  EXPECT_EQ(p.At(x + 3, y + 3), 0xFFFFFFu);
  // The .ico picture centred on the button; its transparent pixel shows the face.
  LONG bx = (seen.button.left + seen.button.right - 2) / 2;
  LONG by = (seen.button.top + seen.button.bottom - 2) / 2;
  EXPECT_EQ(p.At(bx, by), 0x0000FFu);
  EXPECT_EQ(p.At(bx + 1, by), 0xC0C0C0u);
  EXPECT_EQ(p.At(bx, by + 1), 0xFF0000u);
  EXPECT_EQ(p.At(bx + 1, by + 1), 0x00FF00u);
}

TEST_F(ModuleResources, IconsAndCursorsAreLookedUpByTheirOwnKind) {
  HICON icon = LoadIconA(module_, MAKEINTRESOURCEA(113));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(113)), icon);  // loaded once
  EXPECT_NE(LoadCursorA(module_, MAKEINTRESOURCEA(107)), nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(107)), nullptr);  // a cursor, not an icon
  EXPECT_EQ(LoadCursorA(module_, MAKEINTRESOURCEA(113)), nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_HAND), nullptr);
}

}  // namespace
}  // namespace lumo::ui::test
