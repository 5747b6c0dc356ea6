// What the user does at the source's main window, from whichever thread: chooses the picture
// the camera delivers (as the Size dialog would), presses buttons.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"
#include "twain/tests/test_cameras.h"

namespace lumo::twain::test {

// The source's product name, which is its main window's title too.
constexpr char kLumo32Name[] = "Orvik Vistrel";

// The family test camera delivers width x height pictures of `bits` made from `seed`.
bool ChoosePictureFormat(HWND source_window, TestCameras& cameras, int width, int height, int bits,
                         uint8_t seed = 0);
void PressButton(HWND source_window, int id);
// Chooses the format, presses Take picture and then Transfer.
bool TakeAndTransfer(HWND source_window, TestCameras& cameras, int width, int height, int bits,
                     uint8_t seed = 0);

}  // namespace lumo::twain::test
