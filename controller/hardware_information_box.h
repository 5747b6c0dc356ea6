// The transport's hardware report in a small box of its own.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::controller {

// Modal, owned by `parent`; either button closes it.
void ShowHardwareInformation(HWND parent);

}  // namespace lumo::controller
