// The common controls are ready from the moment the library is loaded: the Video Source
// dialog's trackbars rely on them.
#include "platform/ui/controls.h"

namespace {

__attribute__((constructor)) void InitialiseCommonControls() {
  try {
    InitCommonControls();
  } catch (...) {
  }
}

}  // namespace
