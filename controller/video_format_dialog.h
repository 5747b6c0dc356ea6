// The Video Format dialog, shown by its export and from the Video Source dialog.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::controller {

// 1 after a successful OK, 0 after Cancel, -1 when the dialog cannot be shown.
INT_PTR RunVideoFormatDialog(HWND parent);

}  // namespace lumo::controller
