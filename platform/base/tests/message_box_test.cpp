// How a message box is answered, headless or by a responder.
#include "platform/base/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBox, HeadlessAnswerIsTheDefaultButtonOfTheStyle) {
  struct Case {
    UINT type;
    int answer;
  };
  // Icon and modality bits do not change the answer. A default button past the last one falls back
  // to the first: MB_YESNO has two buttons, so MB_DEFBUTTON4 gives IDYES. An unknown set of
  // buttons gives 0.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // fewer buttons than asked: the first
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONEXCLAMATION | MB_TASKMODAL, IDIGNORE},
      {MB_YESNO | MB_DEFBUTTON4, IDYES},
      {0x7, 0},  // a style with buttons we do not know
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lumo::base::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
  }
}

TEST(MessageBox, HeadlessBoxWritesCaptionAndTextToStandardError) {
  testing::internal::CaptureStderr();
  const int answer =
      MessageBoxA(nullptr, "Camera not found", "ERROR - Lumo TWAIN_32", MB_YESNO | MB_DEFBUTTON2);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(written, "ERROR - Lumo TWAIN_32: Camera not found\n");
}

struct Responder {
  std::string text;
  std::string caption;
  UINT type = 0;
  int answer = 0;
};

// The texts are copied into strings, so the test can look at them after the box has returned. The
// context is the Responder that was passed to SetMessageBoxHandler.
int Respond(HWND, const char* text, const char* caption, UINT type, void* context) {
  auto* responder = static_cast<Responder*>(context);
  responder->text = text;
  responder->caption = caption;
  responder->type = type;
  return responder->answer;
}

TEST(MessageBox, InstalledHandlerAnswersUntilRemoved) {
  Responder responder;
  // The headless answer for the style used below would be IDCANCEL, so IDRETRY can only have come
  // from the handler.
  responder.answer = IDRETRY;
  lumo::base::SetMessageBoxHandler(Respond, &responder);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(responder.text, "text");
  // A null caption reaches the handler as "Error".
  EXPECT_EQ(responder.caption, "Error");
  EXPECT_EQ(responder.type, MB_RETRYCANCEL | MB_DEFBUTTON2);

  // The handler holds a pointer to a local of this test, so it has to be removed before the test
  // returns.
  lumo::base::SetMessageBoxHandler(nullptr, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, "Note", MB_OKCANCEL), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Note: \n");
}

DWORD beepFrequency = 0;

BOOL RecordBeep(DWORD frequency, DWORD) {
  beepFrequency = frequency;
  // Without a handler Beep returns TRUE, so FALSE shows that this function's result was passed on.
  return FALSE;
}

TEST(MessageBox, BeepIsSilentUntilAHandlerIsInstalled) {
  EXPECT_TRUE(Beep(660, 100));
  lumo::base::SetBeepHandler(RecordBeep);
  EXPECT_FALSE(Beep(660, 100));
  EXPECT_EQ(beepFrequency, 660u);
  lumo::base::SetBeepHandler(nullptr);
  // A different frequency is used here, so the unchanged 660 proves that the removed handler was
  // not called.
  EXPECT_TRUE(Beep(440, 100));
  EXPECT_EQ(beepFrequency, 660u);
}

}  // namespace
