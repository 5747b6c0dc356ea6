// The transport's version box: a modal dialog from the library's own template, with the maker's
// notice in the user's language.
#pragma once

#include "platform/ui/dialog.h"
#include "transport/profile_loader.h"

namespace lumo::transport {

constexpr WORD kVersionBoxId = 104;
constexpr int kVersionLineId = 1009;

extern const LumoDialogTemplate kVersionBoxTemplate;

// Shows the box found as template kVersionBoxId in `resources`: 1 when closed with OK, 0 when
// cancelled, -1 when it cannot be created.
INT_PTR ShowVersionBox(HINSTANCE resources, HWND owner, StringLoader strings, bool japanese);

}  // namespace lumo::transport
