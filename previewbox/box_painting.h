// The whole box drawn afresh: frame, picture or idle look, and the selection marks.
#pragma once

#include "platform/ui/gdi.h"
#include "previewbox/box_state.h"

namespace lumo::previewbox {

void PaintBox(HDC dc, const BoxState& box);

}  // namespace lumo::previewbox
