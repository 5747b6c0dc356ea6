// A TWAIN application as Linux ones are written (linux_twain_host.h), as a program of its own: it
// opens Lumo32 through the manager it is given, shows the source's window and waits, pumping
// nothing, until the user has transferred a picture, which it fetches as a native transfer.
//
//   lumo32_linux_host MANAGER
//
// Prints, once the window is up,
//   ready window L T R B take X Y transfer X Y live L T R B preview L T R B
// (screen pixels; a thread that is not the application's looks them up), then
//   transferred WIDTH HEIGHT BITS
// and ends with 0 when everything went as it should.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/ui/bitmap_info.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "twain/main_window.h"
#include "twain/tests/linux_twain_host.h"
#include "twain/tests/window_user.h"

namespace {

using lumo::twain::test::LinuxTwainHost;

std::string Rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

std::string Centre(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

HWND ChildOfClass(HWND parent, const char* wanted) {
  for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (std::strcmp(name, wanted) == 0) return w;
  }
  return nullptr;
}

void ReportWindow() {
  const HWND window = FindWindowA(nullptr, lumo::twain::test::kLumo32Name);
  if (window == nullptr) return;
  const std::string line = "ready window " + Rect(window) + " take " +
                           Centre(GetDlgItem(window, lumo::twain::kTakePictureButton)) +
                           " transfer " + Centre(GetDlgItem(window, lumo::twain::kTransferButton)) +
                           " live " + Rect(GetDlgItem(window, lumo::twain::kLiveWindowId)) +
                           " preview " + Rect(ChildOfClass(window, "OKR_FRAMEVIEW32"));
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int Fail(const char* what) {
  std::printf("error %s\n", what);
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  LinuxTwainHost host(argv[1]);
  if (!host.loaded()) return Fail("manager");
  if (host.OpenSource(lumo::twain::test::kLumo32Name) != TWRC_SUCCESS) return Fail("open");
  if (host.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE) != TWRC_SUCCESS)
    return Fail("mechanism");
  if (host.Enable(true) != TWRC_SUCCESS) return Fail("enable");
  std::thread(ReportWindow).join();

  if (!host.WaitForNotification(MSG_XFERREADY)) return Fail("no picture");
  TW_HANDLE handle = nullptr;
  if (host.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE)
    return Fail("native transfer");
  BITMAPINFOHEADER header;
  std::memcpy(&header, host.manager().DSM_MemLock(handle), sizeof header);
  host.manager().DSM_MemUnlock(handle);
  host.manager().DSM_MemFree(handle);
  std::printf("transferred %d %d %d\n", static_cast<int>(header.biWidth),
              static_cast<int>(header.biHeight), header.biBitCount);
  std::fflush(stdout);

  TW_PENDINGXFERS pending{};
  if (host.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
    return Fail("end transfer");
  if (host.Disable() != TWRC_SUCCESS) return Fail("disable");
  if (host.CloseSource() != TWRC_SUCCESS) return Fail("close");
  return 0;
}
