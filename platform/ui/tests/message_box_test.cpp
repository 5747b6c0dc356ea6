/*
 * Checks where MessageBoxA takes its answer from: a responder that looks at the box, the default
 * button, or a handler whose return value becomes the result. A responder gets a context pointer,
 * here an Asked, which Respond fills with what it saw and from which it reads the answer to give.
 * The responder stays installed after the call, so a test that sets one takes it out again before
 * its Asked leaves scope.
 */
#include "platform/base/message_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/ui/responders.h"
#include "platform/ui/tests/ui_test_support.h"

namespace lumo::ui::test {
namespace {

struct Asked {
  std::string text;
  std::string caption;
  UINT type = 0;
  int answer = 0;
  int drawn = 0;  // pixels of the box that are not its face colour
  // True when the box has a button with the id IDNO, not when it lacks buttons.
  bool has_no_button = false;
};

int Respond(HWND box, const char* text, const char* caption, UINT type, void* context) {
  auto* asked = static_cast<Asked*>(context);
  asked->text = text;
  asked->caption = caption;
  asked->type = type;
  asked->has_no_button = GetDlgItem(box, IDNO) != nullptr;
  Picture p = PictureOf(box);
  asked->drawn = p.CountNot(0xC0C0C0, 0, 0, p.width, p.height);
  return asked->answer;
}

TEST(MessageBoxes, TheResponderSeesTheBoxAndItsAnswerIsReturned) {
  Asked asked;
  asked.answer = IDNO;
  SetMessageBoxResponder(Respond, &asked);
  int result = MessageBoxA(nullptr, "This picture is not Transfer. Quit?", "Lumo Twain_32",
                           MB_YESNO | MB_ICONQUESTION);
  SetMessageBoxResponder(nullptr, nullptr);
  EXPECT_EQ(result, IDNO);
  EXPECT_EQ(asked.text, "This picture is not Transfer. Quit?");
  EXPECT_EQ(asked.caption, "Lumo Twain_32");
  EXPECT_EQ(asked.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(asked.has_no_button);
  EXPECT_GT(asked.drawn, 100);  // caption bar, icon, text and buttons
}

TEST(MessageBoxes, AResponderThatLeavesItHeadlessGetsTheDefaultButton) {
  Asked asked;
  // The answer stays 0, which is no button id, so the default button decides: IDOK, then IDNO
  // because MB_DEFBUTTON2 picks the second of Yes and No.
  SetMessageBoxResponder(Respond, &asked);
  EXPECT_EQ(MessageBoxA(nullptr, "Cannot use capture device.", "ERROR - Lumo TWAIN_32",
                        MB_OK | MB_ICONHAND),
            IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  SetMessageBoxResponder(nullptr, nullptr);
}

TEST(MessageBoxes, WithoutAResponderAHeadlessBoxAnswersWithItsDefault) {
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
}

int AnswerFortyTwo(HWND, const char*, const char*, UINT, void*) { return 42; }

// In a process of its own, so that the layer has not started yet when the handler goes in.
TEST(MessageBoxesDeathTest, AHandlerInstalledBeforeTheFirstWindowStaysInPlace) {
  // The threadsafe style starts the test program anew for the child instead of only forking, so
  // nothing that earlier tests set up is present there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        lumo::base::SetMessageBoxHandler(AnswerFortyTwo, nullptr);
        HWND w = CreateRecordingWindow();
        DestroyWindow(w);
        _exit(MessageBoxA(nullptr, "text", "caption", MB_OK) == 42 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumo::ui::test
