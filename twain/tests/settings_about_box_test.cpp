// The about box: its text line by line, and the box itself on the headless display.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "tests/support/staged_library.h"
#include "twain/about_box.h"

namespace lumo::twain {
namespace {

// Sample facts shared by the tests. The two flags differ so that a Yes and a No both appear in the
// text.
AboutFacts Facts() {
  AboutFacts facts;
  facts.externalResource = true;
  facts.japaneseFont = false;
  facts.certification = "Lumo TWAIN_32 English Resource.";
  facts.tempFile = "/opt/lumo/lib/lumo/twain_32/~captemp.tmp";
  facts.samplingRate = 86;
  facts.liveRate = 300;
  facts.checkCount = 4;
  return facts;
}

// The comparison is exact, including the blank before the line end that the product version and
// both rate lines have and the others lack.
TEST(AboutText, ListsTheFactsOnLinesEndingInCrCrLf) {
  const std::string expected =
      "Lumo TWAIN_32 for the Orvik Vistrel cameras\r\r\n"
      "Copyright (C) Orvik Corporation 1997-1998\r\r\n"
      "\r\r\n"
      "Product Ver : 1.10 \r\r\n"
      "Development Ver : 1.10.18\r\r\n"
      "External Resource : Yes\r\r\n"
      "Japanese font mode : No\r\r\n"
      "Resource Certification : Lumo TWAIN_32 English Resource.\r\r\n"
      "\r\r\n"
      "Compile Date : Feb 12 1998\r\r\n"
      "Compile Time : 11:48:55\r\r\n"
      "\r\r\n"
      "TempFile : /opt/lumo/lib/lumo/twain_32/~captemp.tmp\r\r\n"
      "Mic Sampling rate : 86 \r\r\n"
      "Live Rate : 300 \r\r\n"
      "External Certificating Count : 4\r\r\n";
  EXPECT_EQ(AboutText(Facts()), expected);
}

TEST(AboutText, CutsTheCertificationAt40AndTheWholeAt1023Characters) {
  AboutFacts facts = Facts();
  facts.certification = std::string(60, 'c');
  // The carriage return straight after 40 letters proves the cut: with a 41st letter kept, the
  // search would fail.
  EXPECT_NE(AboutText(facts).find("Certification : " + std::string(40, 'c') + "\r"),
            std::string::npos);
  facts.tempFile = std::string(2000, 't');
  EXPECT_EQ(AboutText(facts).size(), 1023u);
}

// Carries data both ways: the test sets close before the box runs, and the handler fills in title
// and text.
struct SeenBox {
  std::string title;
  std::string text;
  bool close = false;
};

// Runs in place of a user while the box is up, and ends it by the message its close box or its OK
// button would send. The title is copied out before the buffer is reused for the text, and 2048
// bytes leave room for the longest text of 1023 characters.
void ReadAndClose(HWND dialog, void* context) {
  auto* seen = static_cast<SeenBox*>(context);
  char buffer[2048] = {};
  GetWindowTextA(dialog, buffer, sizeof buffer);
  seen->title = buffer;
  GetDlgItemTextA(dialog, kAboutText, buffer, sizeof buffer);
  seen->text = buffer;
  if (seen->close) {
    SendMessageA(dialog, WM_CLOSE, 0, 0);
  } else {
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
}

TEST(AboutBox, ShowsTheTextUnderItsTitleAndTellsOkFromTheCloseBox) {
  lumo::test::StagedLibrary source("twain_32/Lumo32.ds");
  // One round for each way out: OK must return 0 and the close box 1.
  for (const bool close : {false, true}) {
    SeenBox seen;
    seen.close = close;
    lumo::ui::SetModalDialogHandler(ReadAndClose, &seen);
    AboutFacts facts = Facts();
    // A value that must not show up: the box replaces it with string 29 of the module, which is
    // why the expected text below is built with that string instead.
    facts.certification = "ignored: the box reads string 29";
    EXPECT_EQ(RunAboutBox(nullptr, source.module(), facts), close ? 1 : 0);
    // The handler holds a pointer to this round's seen, which dies at the end of the loop body, so
    // it is removed first.
    lumo::ui::SetModalDialogHandler(nullptr, nullptr);
    EXPECT_EQ(seen.title, "Orvik TZ-RV417 TWAIN_32");
    facts.certification = "Lumo TWAIN_32 English Resource.";
    EXPECT_EQ(seen.text, AboutText(facts));
  }
}

}  // namespace
}  // namespace lumo::twain
