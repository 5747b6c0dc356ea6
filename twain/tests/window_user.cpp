/*
 * Plays the user by sending messages to the children of the source's main window, so that the
 * window's own handlers do the work.
 */
#include "twain/tests/window_user.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/vfw/vfw.h"
#include "twain/main_window.h"

namespace lumo::twain::test {

bool ChoosePictureFormat(HWND source_window, TestCameras& cameras, int width, int height, int bits,
                         uint8_t seed) {
  // The camera gets the seed before the format message, so both are made from the same one.
  cameras[TestCamera::kFamily].seed = seed;
  BITMAPINFO format{};
  format.bmiHeader = TestPictureFormat(width, height, static_cast<WORD>(bits), seed);
  return SendDlgItemMessageA(source_window, kLiveWindowId, WM_CAP_SET_VIDEOFORMAT,
                             sizeof format.bmiHeader, reinterpret_cast<LPARAM>(&format)) != 0;
}

void PressButton(HWND source_window, int id) {
  // Sending returns after the click is handled, so in TakeAndTransfer the picture is taken before
  // Transfer is pressed.
  SendDlgItemMessageA(source_window, id, BM_CLICK, 0, 0);
}

bool TakeAndTransfer(HWND source_window, TestCameras& cameras, int width, int height, int bits,
                     uint8_t seed) {
  if (!ChoosePictureFormat(source_window, cameras, width, height, bits, seed)) return false;
  PressButton(source_window, kTakePictureButton);
  PressButton(source_window, kTransferButton);
  return true;
}

}  // namespace lumo::twain::test
