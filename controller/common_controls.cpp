// The common controls are ready from the moment the library is loaded: the Video Source
// dialog's trackbars rely on them.
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace {

// The UI layer registers its control classes on first use; asking for the trackbar class is
// that use. A failure here is not final: the layer tries again when a dialog is created.
__attribute__((constructor)) void InitialiseCommonControls() {
  try {
    WNDCLASSA trackbar{};
    GetClassInfoA(nullptr, TRACKBAR_CLASSA, &trackbar);
  } catch (...) {
  }
}

}  // namespace
