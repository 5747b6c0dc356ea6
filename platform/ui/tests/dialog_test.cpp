/*
 * Tests dialogs built from in-memory templates: keyboard navigation, dialog units, number fields,
 * modal loops and property sheets. The keyboard tests show a modeless dialog and pump it by hand,
 * while the modal tests install a handler through SetModalDialogHandler that acts as the user
 * during the blocking call. The dialog procedures report through globals such as g_seen and
 * g_pages, so a test that reads them has to reset them before its dialog is created. A handler
 * must be removed after use, because the headless tests rely on none being installed.
 */
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/property_sheet.h"
#include "platform/ui/responders.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/tests/ui_test_support.h"

namespace lumo::ui::test {
namespace {

constexpr WORD kAuto = 1009;
constexpr WORD kBright = 1010;
constexpr WORD kManual = 1023;
constexpr WORD kShutter = 1024;
constexpr WORD kField = 1025;
constexpr WORD kList = 1021;
constexpr WORD kVideo = 1005;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Positions and sizes are in dialog units, and the order of the rows is the tab order. WS_GROUP on
// kAuto starts the radio group and WS_GROUP on the "Shu&tter" label ends it. Moving a row or
// changing these styles changes what the key tests expect.
const LumoDialogItem kItems[] = {
    {"BUTTON", IDOK, "OK", 0, 200, 7, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"BUTTON", IDCANCEL, "Cancel", 0, 200, 24, 50, 14, kChild | WS_TABSTOP, 0},
    {"BUTTON", IDC_STATIC, "Brightness", 0, 7, 7, 180, 60, kChild | BS_GROUPBOX, 0},
    {"BUTTON", kAuto, "Aut&o", 0, 14, 18, 60, 10,
     kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
    {"BUTTON", kBright, "Br&ightness", 0, 14, 30, 60, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {"BUTTON", kManual, "&Manual", 0, 14, 42, 60, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {"STATIC", IDC_STATIC, "Shu&tter", 0, 7, 72, 40, 8, kChild | SS_LEFT | WS_GROUP, 0},
    {"msctls_trackbar32", kShutter, nullptr, 0, 50, 70, 100, 15, kChild | WS_TABSTOP, 0},
    {"EDIT", kField, "12", 0, 155, 70, 30, 12, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {"COMBOBOX", kList, nullptr, 0, 7, 90, 80, 60, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {"BUTTON", kVideo, "&Video format", 0, 100, 90, 60, 14, kChild | WS_TABSTOP, 0},
};
// DS_SETFONT makes the 8-point Arial decide how large a dialog unit is. The client area is 259 by
// 120 units.
const LumoDialogTemplate kTemplate{LUMO_DIALOG_TEMPLATE_MAGIC,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                   0,
                                   0,
                                   0,
                                   259,
                                   120,
                                   "Video Source",
                                   8,
                                   "Arial",
                                   sizeof kItems / sizeof kItems[0],
                                   kItems};

// What RecordingDialog has received since the last reset.
struct Seen {
  std::vector<std::pair<WORD, WORD>> commands;  // id, notification
  bool initialised = false;
};
Seen g_seen;

// Answering TRUE to WM_INITDIALOG lets the dialog choose the first focus itself. Commands are
// recorded and claimed, but nothing here closes the dialog.
INT_PTR RecordingDialog(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_seen.initialised = true;
    return TRUE;
  }
  if (message == WM_COMMAND) {
    g_seen.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

class DialogKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset before the dialog is created, because WM_INITDIALOG arrives during creation.
    g_seen = Seen{};
    dialog_ = CreateDialogIndirectParamA(nullptr, &kTemplate, nullptr, RecordingDialog, 0);
    ASSERT_TRUE(dialog_);
    ShowWindow(dialog_, SW_SHOW);
    PumpPending();
  }
  void TearDown() override {
    // The held keys are shared state that outlives the dialog. The Shift+Tab test ends with Shift
    // down, and a failed assertion could leave Alt down, so both are released here.
    SetKeyDown(VK_SHIFT, false);
    SetKeyDown(VK_MENU, false);
    DestroyWindow(dialog_);
  }
  // The dialog's own loop: every message goes through IsDialogMessageA first.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message that IsDialogMessageA takes is already dealt with; dispatching it as well would
      // handle it twice.
      if (!IsDialogMessageA(dialog_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  // Returns once the queue is empty, so focus and commands can be checked straight away.
  void Key(int vk) {
    SimulateKeyStroke(vk);
    Pump();
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  HWND dialog_ = nullptr;
};

TEST_F(DialogKeys, InitialisesAndFocusesTheFirstTabStop) {
  EXPECT_TRUE(g_seen.initialised);
  // OK is the first row of kItems with WS_TABSTOP.
  EXPECT_EQ(GetFocus(), Item(IDOK));
}

TEST_F(DialogKeys, TabAndShiftTabWalkTheTabStopsAndWrap) {
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(kAuto));  // the group's first radio, as none is checked
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(kShutter));
  SetKeyDown(VK_SHIFT, true);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(kAuto));
  // Still with Shift down: Cancel, then OK, then past the start to kVideo, the last tab stop.
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(kVideo));  // wrapped backwards
}

TEST_F(DialogKeys, ArrowsMoveThroughARadioGroupAndSelect) {
  SetFocus(Item(kAuto));
  // Down moves the focus and checks the new button in one step, which also clears the old one.
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), Item(kBright));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kBright), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kAuto), BST_UNCHECKED);
  // This step reaches kManual, the last of the group; the next one returns to kAuto instead of
  // going on to the label.
  Key(VK_DOWN);
  Key(VK_DOWN);  // wraps inside the group
  EXPECT_EQ(GetFocus(), Item(kAuto));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kAuto), BST_CHECKED);
  // Tab onto the group again lands on its checked button.
  CheckRadioButton(dialog_, kAuto, kManual, kManual);
  SetFocus(Item(IDCANCEL));
  Key(VK_TAB);
  // kManual has no WS_TABSTOP of its own. Being the checked button makes it the group's entry
  // point, in place of kAuto.
  EXPECT_EQ(GetFocus(), Item(kManual));
}

TEST_F(DialogKeys, EnterPressesTheDefaultOrTheFocusedButton) {
  // An edit field is not a button, so Enter falls to the default button, OK.
  SetFocus(Item(kField));
  Key(VK_RETURN);
  ASSERT_FALSE(g_seen.commands.empty());
  EXPECT_EQ(g_seen.commands.back(), (std::pair<WORD, WORD>{IDOK, BN_CLICKED}));
  // A focused push button takes Enter in place of the default one.
  SetFocus(Item(kVideo));
  Key(VK_RETURN);
  EXPECT_EQ(g_seen.commands.back(), (std::pair<WORD, WORD>{kVideo, BN_CLICKED}));
}

TEST_F(DialogKeys, EscapeIsCancelUnlessCancelIsDisabled) {
  Key(VK_ESCAPE);
  ASSERT_FALSE(g_seen.commands.empty());
  EXPECT_EQ(g_seen.commands.back().first, IDCANCEL);
  g_seen.commands.clear();
  // With Cancel disabled, Escape must not send the command by another route.
  EnableWindow(Item(IDCANCEL), FALSE);
  Key(VK_ESCAPE);
  EXPECT_TRUE(g_seen.commands.empty());
}

TEST_F(DialogKeys, MnemonicsClickButtonsAndLabelsHandTheFocusOn) {
  // Alt is held around the key, so 'M' is taken as the mnemonic of "&Manual".
  SetKeyDown(VK_MENU, true);
  Key('M');
  SetKeyDown(VK_MENU, false);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kManual), BST_CHECKED);
  EXPECT_EQ(g_seen.commands.back(), (std::pair<WORD, WORD>{kManual, BN_CLICKED}));
  SetKeyDown(VK_MENU, true);
  Key('T');
  SetKeyDown(VK_MENU, false);
  EXPECT_EQ(GetFocus(), Item(kShutter));  // "Shu&tter" labels the trackbar after it
  // On a button a plain letter is a mnemonic too; in an edit field it is typed.
  SetFocus(Item(IDCANCEL));
  Key('V');
  EXPECT_EQ(g_seen.commands.back(), (std::pair<WORD, WORD>{kVideo, BN_CLICKED}));
  SetFocus(Item(kField));
  // With all of "12" selected the typed letter replaces it, leaving just "v"; it is lower case
  // because Shift is up.
  SendMessageA(Item(kField), EM_SETSEL, 0, -1);
  Key('V');
  char text[16];
  GetDlgItemTextA(dialog_, kField, text, sizeof text);
  EXPECT_STREQ(text, "v");
}

TEST(DialogUnits, FollowTheTemplateFont) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &kTemplate, nullptr, RecordingDialog, 0);
  ASSERT_TRUE(dialog);
  // 4 horizontal and 8 vertical units make exactly one base unit, so the mapped corner is the base
  // size itself.
  RECT r{0, 0, 4, 8};
  MapDialogRect(dialog, &r);
  int baseX = r.right;
  int baseY = r.bottom;
  // The base size comes from measuring a font, so only a plausible range is checked; the later
  // checks use the measured values.
  EXPECT_GE(baseX, 4);
  EXPECT_LE(baseX, 8);
  EXPECT_GE(baseY, 11);
  EXPECT_LE(baseY, 16);
  RECT client;
  GetClientRect(dialog, &client);
  // Half the divisor is added so that the division rounds to the nearest pixel: with baseX = 6,
  // 259 units are 1554 / 4 = 388.5, and (1554 + 2) / 4 gives 389.
  EXPECT_EQ(client.right, (259 * baseX + 2) / 4);
  EXPECT_EQ(client.bottom, (120 * baseY + 4) / 8);
  RECT ok;
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  // Window rectangles are in screen coordinates, so the client origin is converted too before the
  // button's offset is taken.
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(ok.left - origin.x, (200 * baseX + 2) / 4);
  EXPECT_EQ(ok.bottom - ok.top, (14 * baseY + 4) / 8);
  DestroyWindow(dialog);
}

// The field's text, whether a sign is allowed, and the value and success flag expected from
// GetDlgItemInt.
struct IntCase {
  const char* text;
  BOOL is_signed;
  UINT value;
  BOOL translated;
};

TEST(DialogItems, GetDlgItemIntReadsNumbersAndZeroForAnythingElse) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &kTemplate, nullptr, RecordingDialog, 0);
  // The long numbers sit at the limits. 4294967295 is the largest unsigned value and one more
  // fails; signed, 2147483648 is one too many while -2147483648 just fits, as 0x80000000. Spaces
  // around a number are accepted, trailing letters are not, and a minus sign fails when unsigned.
  const IntCase cases[] = {
      {"300", FALSE, 300, TRUE},
      {"-150", TRUE, static_cast<UINT>(-150), TRUE},
      {"-150", FALSE, 0, FALSE},
      {" 42 ", FALSE, 42, TRUE},
      {"abc", TRUE, 0, FALSE},
      {"12x", FALSE, 0, FALSE},
      {"", FALSE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},
      {"2147483648", TRUE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
  };
  for (const IntCase& c : cases) {
    SetDlgItemTextA(dialog, kField, c.text);
    // 2 is neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, kField, &translated, c.is_signed), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  // The value travels as an unsigned number; the TRUE makes it print with its sign.
  SetDlgItemInt(dialog, kField, static_cast<UINT>(-100), TRUE);
  char text[16];
  GetDlgItemTextA(dialog, kField, text, sizeof text);
  EXPECT_STREQ(text, "-100");
  // A control that does not exist reads as 0, and the flag pointer may be null.
  EXPECT_EQ(GetDlgItemInt(dialog, 4711, nullptr, FALSE), 0u);
  DestroyWindow(dialog);
}

// Modal dialogs, driven by the modal handler the way a user would drive them.
int g_depth = 0;
// The inner dialog's result, kept here because the outer procedure has no other way to hand it to
// the test.
INT_PTR g_inner_result = 0;

// The creation parameter is kept in DWLP_USER and decides the end code: OK gives ten times it,
// Cancel gives 0. The video button opens a second copy with parameter 2, so its OK yields 20.
INT_PTR NestingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM param) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, param);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kVideo) {
    ++g_depth;
    // Blocks until the inner dialog ends. g_depth is 1 exactly for that time, which tells
    // PressAsUser which of the two dialogs it is driving.
    g_inner_result = DialogBoxIndirectParamA(nullptr, &kTemplate, dialog, NestingDialog, 2);
    --g_depth;
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 10 * GetWindowLongPtrA(dialog, DWLP_USER) : 0);
    return TRUE;
  }
  return FALSE;
}

void PressAsUser(HWND dialog, void*) {
  // The outer dialog opens the inner one; the inner one is left with Enter (OK), the outer
  // one is then cancelled by Escape.
  if (g_depth == 0) {
    // Posted, so the click waits in the queue for a message loop instead of opening the inner
    // dialog from within this handler.
    PostMessageA(GetDlgItem(dialog, kVideo), BM_CLICK, 0, 0);
  } else {
    HWND outer = GetParent(dialog);
    EXPECT_FALSE(IsWindowEnabled(outer));  // the owner waits behind it
    PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
    // Queued behind the Enter meant for the inner dialog, which is therefore closed first.
    PostMessageA(outer, WM_KEYDOWN, VK_ESCAPE, 0);
  }
}

TEST(ModalDialogs, NestedDialogsEndWithTheirCodes) {
  SetModalDialogHandler(PressAsUser, nullptr);
  HWND owner = CreateRecordingWindow("owner");
  INT_PTR outer = DialogBoxIndirectParamA(nullptr, &kTemplate, owner, NestingDialog, 1);
  SetModalDialogHandler(nullptr, nullptr);
  // The inner dialog was left by OK with parameter 2, giving 20. The outer one was cancelled,
  // giving 0 in spite of its parameter 1.
  EXPECT_EQ(g_inner_result, 20);
  EXPECT_EQ(outer, 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

// Nobody drives these: headless, the layer must not wait for a user who cannot come.
INT_PTR IgnoringDialog(HWND, UINT message, WPARAM, LPARAM) {
  // Claims the Cancel command without calling EndDialog, so the dialog does not end by its own
  // doing. The test below expects the layer to end it with IDCANCEL.
  return message == WM_INITDIALOG || message == WM_COMMAND;
}

TEST(ModalDialogs, HeadlessWithoutAHandlerTheyAreCancelledAsEscapeWould) {
  g_depth = 0;
  HWND owner = CreateRecordingWindow("owner");
  // The dialog's own Cancel runs, with its own end code.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kTemplate, owner, NestingDialog, 1), 0);
  // One that lets Escape pass still ends.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kTemplate, owner, IgnoringDialog, 0), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST(ModalDialogs, EndDialogFromAnotherThreadEndsTheLoopWithItsCode) {
  std::thread ender;
  // A handler that captured ender could not be passed as a plain function pointer, so the thread
  // object goes through the context argument. The inner lambda copies the dialog handle, because
  // the handler's own parameter is gone by the time the thread uses it.
  SetModalDialogHandler(
      [](HWND dialog, void* context) {
        *static_cast<std::thread*>(context) = std::thread([dialog] {
          // Gives the modal call time to enter its loop, so that the end request has to wake a
          // waiting loop.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          EndDialog(dialog, 42);
        });
      },
      &ender);
  // RecordingDialog never ends the dialog, so 42 can only come from the thread.
  INT_PTR result = DialogBoxIndirectParamA(nullptr, &kTemplate, nullptr, RecordingDialog, 0);
  SetModalDialogHandler(nullptr, nullptr);
  // A thread that is still joinable when destroyed terminates the program, so it is joined before
  // ender goes out of scope.
  ender.join();
  EXPECT_EQ(result, 42);
}

TEST(ModalDialogs, ABadTemplateOrOwnerFails) {
  LumoDialogTemplate bad = kTemplate;
  // Everything else in the copy is valid, so only the magic number can cause the refusal.
  bad.magic = 0;
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &bad, nullptr, RecordingDialog, 0), -1);
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, nullptr, RecordingDialog, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(104), nullptr, RecordingDialog, 0), -1);
  // A null owner is allowed, as other tests show, but a handle that names no window is an error.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kTemplate, reinterpret_cast<HWND>(0x7777),
                                    RecordingDialog, 0),
            -1);
}

// Property sheets.
const LumoDialogItem kPageItems[] = {
    {"STATIC", IDC_STATIC, "&Driver:", 0, 7, 7, 40, 8, kChild, 0},
    {"COMBOBOX", 1000, nullptr, 0, 50, 5, 100, 60, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
};
// WS_CHILD because a page lives inside the sheet. The item count is written out as 2 and must be
// changed along with kPageItems.
const LumoDialogTemplate kPage{LUMO_DIALOG_TEMPLATE_MAGIC,
                               WS_CHILD | DS_SETFONT,
                               0,
                               0,
                               0,
                               200,
                               80,
                               "page caption",
                               8,
                               "MS Sans Serif",
                               2,
                               kPageItems};

// The notifications one page received, in order of arrival, and the parameter it was created with.
struct PageLog {
  std::vector<UINT> codes;
  LPARAM init_param = 0;
};
PageLog g_pages[2];

// Serves both pages. The page's own lParam is its index into g_pages; it is stored in DWLP_USER at
// creation so that later notifications, which do not carry it, are logged for the right page.
INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
    g_pages[psp->lParam].init_param = psp->lParam;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto index = GetWindowLongPtrA(page, DWLP_USER);
    g_pages[index].codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    // A dialog procedure's return value only says that the message was handled. The actual answer,
    // here that the sheet may go on, goes through DWLP_MSGRESULT.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

// The returned header points into the caller's array, so pages must stay alive until
// PropertySheetA returns.
PROPSHEETHEADERA SheetHeader(PROPSHEETPAGEA* pages) {
  for (int i = 0; i < 2; ++i) {
    pages[i] = PROPSHEETPAGEA{};
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    // The first flag makes pResource a template in memory instead of a resource name; the second
    // takes the tab's title from pszTitle in place of the template's caption.
    pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    pages[i].pResource = &kPage;
    pages[i].pszTitle = i == 0 ? "Plug-Ins" : "Version";
    pages[i].pfnDlgProc = PageProc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  // Says that ppsp is an array of page records and not of page handles.
  h.dwFlags = PSH_PROPSHEETPAGE;
  h.pszCaption = "Setting for Orvik Vistrel Driver";
  h.nPages = 2;
  h.ppsp = pages;
  return h;
}

TEST(PropertySheets, OkAppliesEveryPageAndReportsAChange) {
  // The logs are global and filled by every sheet test, so each starts from empty ones.
  for (auto& p : g_pages) p = PageLog{};
  PROPSHEETPAGEA pages[2];
  PROPSHEETHEADERA h = SheetHeader(pages);
  SetModalDialogHandler(
      [](HWND sheet, void*) {
        char caption[64];
        GetWindowTextA(sheet, caption, sizeof caption);
        EXPECT_STREQ(caption, "Setting for Orvik Vistrel Driver");
        PostMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      },
      nullptr);
  INT_PTR result = PropertySheetA(&h);
  SetModalDialogHandler(nullptr, nullptr);
  EXPECT_GT(result, 0);
  // The second page was never shown, yet it was created, as its parameter arrived.
  EXPECT_EQ(g_pages[1].init_param, 1);
  // The active page is asked whether it can be left before anything is applied. The second page
  // was never active, so it gets only the apply notification.
  EXPECT_EQ(g_pages[0].codes, (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY}));
  EXPECT_EQ(g_pages[1].codes, (std::vector<UINT>{PSN_APPLY}));
}

TEST(PropertySheets, CancelAppliesNothing) {
  for (auto& p : g_pages) p = PageLog{};
  PROPSHEETPAGEA pages[2];
  PROPSHEETHEADERA h = SheetHeader(pages);
  // Posted, so the sheet's own loop handles the Escape once the handler has returned.
  SetModalDialogHandler([](HWND sheet, void*) { PostMessageA(sheet, WM_KEYDOWN, VK_ESCAPE, 0); },
                        nullptr);
  INT_PTR result = PropertySheetA(&h);
  SetModalDialogHandler(nullptr, nullptr);
  EXPECT_EQ(result, 0);
  // Cancelling sends a reset to the active page, without first asking whether it may be left.
  EXPECT_EQ(g_pages[0].codes, (std::vector<UINT>{PSN_SETACTIVE, PSN_RESET}));
}

TEST(PropertySheets, ApplyThenCancelStillReportsTheAppliedChange) {
  for (auto& p : g_pages) p = PageLog{};
  PROPSHEETPAGEA pages[2];
  PROPSHEETHEADERA h = SheetHeader(pages);
  SetModalDialogHandler(
      [](HWND sheet, void*) {
        HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // Reporting a change is what enables Apply; pressing it applies the pages and disables it
        // again. These messages are sent, so each effect can be checked on the next line.
        SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        SendMessageA(GetDlgItem(sheet, ID_APPLY_NOW), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        PostMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      },
      nullptr);
  INT_PTR result = PropertySheetA(&h);
  SetModalDialogHandler(nullptr, nullptr);
  // The cancel comes after the apply and cannot undo it, so the result still reports a change.
  EXPECT_GT(result, 0);
  // Only the first notification is checked, since the cancel may add others behind it.
  EXPECT_EQ(g_pages[1].codes.front(), PSN_APPLY);
}

TEST(PropertySheets, PressButtonTakesThePlatformsButtonValues) {
  for (auto& p : g_pages) p = PageLog{};
  PROPSHEETPAGEA pages[2];
  PROPSHEETHEADERA h = SheetHeader(pages);
  SetModalDialogHandler(
      [](HWND sheet, void*) {
        // 1 is a wizard's Next: a sheet has no such button and carries on.
        EXPECT_FALSE(SendMessageA(sheet, PSM_PRESSBUTTON, 1, 0));
        EXPECT_TRUE(SendMessageA(sheet, PSM_PRESSBUTTON, 3, 0));  // OK as a client passes it
      },
      nullptr);
  // The accepted OK press is the only thing that ends this sheet; the handler posts nothing.
  INT_PTR result = PropertySheetA(&h);
  SetModalDialogHandler(nullptr, nullptr);
  EXPECT_GT(result, 0);
  EXPECT_EQ(g_pages[1].codes, (std::vector<UINT>{PSN_APPLY}));
}

TEST(PropertySheets, HeadlessWithoutAHandlerTheSheetIsCancelled) {
  for (auto& p : g_pages) p = PageLog{};
  PROPSHEETPAGEA pages[2];
  PROPSHEETHEADERA h = SheetHeader(pages);
  EXPECT_EQ(PropertySheetA(&h), 0);
  // The same notifications as for a user's Escape, and nothing is applied.
  EXPECT_EQ(g_pages[0].codes, (std::vector<UINT>{PSN_SETACTIVE, PSN_RESET}));
}

TEST(PropertySheets, RefuseABadHeader) {
  EXPECT_EQ(PropertySheetA(nullptr), -1);
  // All fields but the flags are zero: the size does not match and there are no pages. Failure is
  // -1, which differs from the 0 of a cancelled sheet.
  PROPSHEETHEADERA h{};
  h.dwFlags = PSH_PROPSHEETPAGE;
  EXPECT_EQ(PropertySheetA(&h), -1);
}

}  // namespace
}  // namespace lumo::ui::test
