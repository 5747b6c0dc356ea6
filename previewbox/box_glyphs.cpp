/*
 * Supplies the preview box's icons and cursors from the library's own resources, and picks the
 * cursor for a drag mode from that one shared set.
 */
#include "previewbox/box_glyphs.h"

#include "platform/base/module_info.h"
#include "previewbox/box_resource_ids.h"

namespace lumo::previewbox {
namespace {

HICON Icon(uint16_t id) { return LoadIconA(LumoThisModule(), MAKEINTRESOURCEA(id)); }
HCURSOR Cursor(uint16_t id) { return LoadCursorA(LumoThisModule(), MAKEINTRESOURCEA(id)); }

}  // namespace

const BoxGlyphs& Glyphs() {
  // The initialisers are positional: their order must match the fields of BoxGlyphs. The arrow
  // takes a null instance because it is a system cursor, not a resource of this library.
  static const BoxGlyphs glyphs{
      Icon(kLeftHandleIcon),        Icon(kRightHandleIcon),
      Icon(kTopHandleIcon),         Icon(kBottomHandleIcon),
      Icon(kTopLeftCornerIcon),     Icon(kTopRightCornerIcon),
      Icon(kBottomLeftCornerIcon),  LoadCursorA(nullptr, IDC_ARROW),
      Cursor(kNewRectangleCursor),  Cursor(kHorizontalSlideCursor),
      Cursor(kVerticalSlideCursor), Cursor(kHorizontalEdgeCursor),
      Cursor(kVerticalEdgeCursor),
  };
  return glyphs;
}

HCURSOR CursorFor(DragMode mode) {
  const BoxGlyphs& g = Glyphs();
  switch (mode) {
    case DragMode::kNewRectangle:
      return g.new_rectangle;
    case DragMode::kLeftEdge:
    case DragMode::kRightEdge:
      return g.horizontal_edge;
    case DragMode::kTopEdge:
    case DragMode::kBottomEdge:
      return g.vertical_edge;
    case DragMode::kHorizontalSlide:
      return g.horizontal_slide;
    case DragMode::kVerticalSlide:
      return g.vertical_slide;
    // There is no default label, so a compiler can warn when a new mode has no cursor.
    case DragMode::kNone:
      break;
  }
  return g.arrow;
}

}  // namespace lumo::previewbox
