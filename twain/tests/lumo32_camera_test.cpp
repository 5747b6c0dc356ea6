// The main window on a simulated camera: live video and pictures come through LUMO95.DRV, the
// thunk, the controller, the transport and the kernel driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_picture.h"
#include "tests/support/scoped_env.h"
#include "twain/main_window.h"
#include "twain/tests/shown_boxes.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

std::string Text(HWND window, int id) {
  char text[256] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

TEST(Lumo32Camera, TakesAndTransfersAPictureOfTheScene) {
  ShownBoxes boxes;
  TwainApplication app("C");
  app.Reach(5);
  const HWND window = app.SourceWindow();
  ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  EXPECT_EQ(Text(window, kDriverText), " Lumo USB Camera");

  app.Press(kTakePictureButton);
  ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  const char* png = std::getenv("LUMO32_WINDOW_PNG");
  if (png != nullptr) {
    EXPECT_TRUE(ui::SaveWindowPng(window, png));
  }

  app.Press(kTransferButton);
  ASSERT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  TW_HANDLE handle = nullptr;
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  std::vector<uint8_t> image(GlobalSize(handle));
  std::memcpy(image.data(), GlobalLock(handle), image.size());
  GlobalUnlock(handle);
  GlobalFree(handle);

  ASSERT_GT(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_TRUE(header.biBitCount == 8 || header.biBitCount == 24);
  EXPECT_EQ(Text(window, kPictureText), "(0,0)-(" + std::to_string(header.biWidth - 1) + "," +
                                            std::to_string(header.biHeight - 1) +
                                            ")=" + std::to_string(header.biWidth) + "x" +
                                            std::to_string(header.biHeight));
  // The scene, not a plain area: a good spread of levels.
  const std::set<uint8_t> levels(image.begin() + 40 + (header.biBitCount == 8 ? 1024 : 0),
                                 image.end());
  EXPECT_GE(levels.size(), 16u);

  app.CloseSource();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace lumo::twain::test
