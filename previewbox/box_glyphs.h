// The box's icons and cursors, loaded from the library's resources once per process.
#pragma once

#include "platform/ui/icons.h"
#include "previewbox/selection_geometry.h"

namespace lumo::previewbox {

struct BoxGlyphs {
  HICON left_handle;
  HICON right_handle;
  HICON top_handle;
  HICON bottom_handle;
  HICON top_left_corner;
  HICON top_right_corner;
  HICON bottom_left_corner;
  HCURSOR arrow;
  HCURSOR new_rectangle;
  HCURSOR horizontal_slide;
  HCURSOR vertical_slide;
  HCURSOR horizontal_edge;
  HCURSOR vertical_edge;
};

// Loads them on the first call.
const BoxGlyphs& Glyphs();
// The cursor that tells what a left press would drag.
HCURSOR CursorFor(DragMode mode);

}  // namespace lumo::previewbox
