// The inverted lines that show a selection's edges: drawn once more, they vanish, so drag
// feedback goes on and off without repainting the picture.
#pragma once

#include "platform/ui/gdi.h"
#include "previewbox/selection_geometry.h"

namespace lumo::previewbox {

// The four edge lines across margins and picture, just outside the selection.
void InvertEdgeLines(HDC dc, PreviewArea area, const Selection& selection);

// What a drag shows while the mouse moves: the outline of a new rectangle, the one edge line
// being dragged, or the two lines of a slide.
struct DragFeedback {
  bool shown = false;
  DragMode mode = DragMode::kNone;
  PreviewArea area{};
  Selection drawn{};

  // Takes the feedback off the screen, if it is there.
  void Erase(HDC dc);
  void Show(HDC dc, DragMode mode, PreviewArea area, const Selection& wouldBe);
  // The screen is being painted afresh: nothing of it is left to erase.
  void Forget() { shown = false; }
};

}  // namespace lumo::previewbox
