// The one preview box of the process: everything belongs to the box created last.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/window.h"
#include "previewbox/box_picture.h"
#include "previewbox/heap_block.h"
#include "previewbox/selection_geometry.h"
#include "previewbox/selection_lines.h"

namespace lumo::previewbox {

// Called with left, top, right, bottom in picture coordinates.
using SelectionNotify = void (*)(int32_t* selection);

struct BoxState {
  HWND window = nullptr;
  PreviewArea area{};
  Selection selection{};
  std::unique_ptr<BoxPicture> picture;
  HeapBlock idle_text;  // terminated ANSI text, or null
  SelectionNotify notify = nullptr;
  DragMode drag = DragMode::kNone;
  ClientPoint anchor{};
  DragFeedback feedback;
};

BoxState& TheBox();

}  // namespace lumo::previewbox
