/*
 * Formats run-time facts as a multi-line text and shows it in a modal dialog. RunAboutBox
 * completes a copy of the facts with a string resource, lets AboutText build the text, and passes
 * its pointer to AboutBoxProc, which puts it into the edit control on WM_INITDIALOG.
 */
#include "twain/about_box.h"

#include "platform/base/resources.h"

namespace lumo::twain {

namespace {

constexpr char kTitle[] = "Orvik TZ-RV417 TWAIN_32";
constexpr char kLineEnd[] = "\r\r\n";
constexpr size_t kTextLimit = 1023;  // the box's 1024-byte buffer
constexpr size_t kCertificationChars = 40;

constexpr AboutBoxTexts kTexts{"OK", "Arial", 8};
// kAboutBox keeps a pointer into this array, so the array needs static storage and must not become
// a temporary.
constexpr auto kItems = AboutBoxItems(kTexts);

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }

INT_PTR AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, kTitle);
      SetDlgItemTextA(dialog, kAboutText, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const LumoDialogTemplate kAboutBox = AboutBoxTemplate(kTexts, kItems);

std::string AboutText(const AboutFacts& facts) {
  std::string text;
  const auto line = [&text](const std::string& content) { text += content + kLineEnd; };
  line("Lumo TWAIN_32 for the Orvik Vistrel cameras");
  line("Copyright (C) Orvik Corporation 1997-1998");
  line("");
  line("Product Ver : 1.10 ");
  line("Development Ver : 1.10.18");
  line(std::string("External Resource : ") + YesNo(facts.externalResource));
  line(std::string("Japanese font mode : ") + YesNo(facts.japaneseFont));
  line("Resource Certification : " + facts.certification.substr(0, kCertificationChars));
  line("");
  line("Compile Date : Feb 12 1998");
  line("Compile Time : 11:48:55");
  line("");
  line("TempFile : " + facts.tempFile);
  line("Mic Sampling rate : " + std::to_string(facts.samplingRate) + " ");
  line("Live Rate : " + std::to_string(facts.liveRate) + " ");
  line("External Certificating Count : " + std::to_string(facts.checkCount));
  // The cut takes text from the end, so a long temporary path costs the rates and the count first.
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

int RunAboutBox(HWND owner, HMODULE resources, const AboutFacts& facts) {
  AboutFacts shown = facts;
  // LoadStringA counts the terminator in its size, so 41 bytes hold 40 characters. The zeroed
  // buffer gives an empty string if nothing is loaded.
  char certification[kCertificationChars + 1] = {};
  LoadStringA(resources, kResourceCertification, certification, sizeof certification);
  shown.certification = certification;
  // Must outlive the dialog call, which receives only a pointer to its characters.
  const std::string text = AboutText(shown);
  const INT_PTR result = DialogBoxParamA(resources, MAKEINTRESOURCEA(kAboutBoxTemplate), owner,
                                         AboutBoxProc, reinterpret_cast<LPARAM>(text.c_str()));
  return result == 0 || result == 1 ? static_cast<int>(result) : -1;
}

}  // namespace lumo::twain
