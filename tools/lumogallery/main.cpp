// lumogallery: shows every control of the window layer, on the X11 display or headless.
//   lumogallery [--png FILE] [--report]
//   --png FILE  saves the gallery's picture and exits
//   --report    writes where to click and then each notification to standard output
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/window_picture.h"
#include "tools/lumogallery/gallery_dialog.h"

int main(int argc, char** argv) {
  std::string png;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (strcmp(argv[i], "--report") == 0) {
      report = true;
    } else {
      fprintf(stderr, "usage: lumogallery [--png FILE] [--report]\n");
      return 2;
    }
  }
  HWND gallery = lumo::gallery::CreateGallery(40, 40, report);
  if (!gallery) {
    fprintf(stderr, "lumogallery: the gallery cannot be created\n");
    return 1;
  }
  if (!png.empty()) {
    if (!lumo::ui::SaveWindowPng(gallery, png)) {
      fprintf(stderr, "lumogallery: cannot write %s\n", png.c_str());
      return 1;
    }
    DestroyWindow(gallery);
    return 0;
  }
  if (lumo::ui::CurrentDisplay() == lumo::ui::DisplayKind::kHeadless) {
    fprintf(stderr, "lumogallery: no display (set DISPLAY, or use --png FILE)\n");
    return 2;
  }
  if (report) {
    // Where a user would click: the take button and the trackbar's thumb, on the screen.
    RECT take;
    GetWindowRect(GetDlgItem(gallery, lumo::gallery::kTakeButton), &take);
    HWND bar = GetDlgItem(gallery, lumo::gallery::kTrackbar);
    RECT thumb;
    SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&thumb), 2);
    printf("ready %ld %ld %ld %ld\n", static_cast<long>((take.left + take.right) / 2),
           static_cast<long>((take.top + take.bottom) / 2),
           static_cast<long>((thumb.left + thumb.right) / 2),
           static_cast<long>((thumb.top + thumb.bottom) / 2));
    fflush(stdout);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(gallery, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  DestroyWindow(gallery);
  return 0;
}
