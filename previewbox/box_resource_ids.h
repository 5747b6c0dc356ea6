// Resource ids of the box's icons and cursors.
#pragma once

#include <cstdint>

namespace lumo::previewbox {

// Edge handles.
constexpr uint16_t kLeftHandleIcon = 101;
constexpr uint16_t kRightHandleIcon = 102;
constexpr uint16_t kTopHandleIcon = 103;
constexpr uint16_t kBottomHandleIcon = 104;
// Cursors of the drag zones.
constexpr uint16_t kNewRectangleCursor = 107;
constexpr uint16_t kHorizontalSlideCursor = 108;
constexpr uint16_t kVerticalSlideCursor = 109;
constexpr uint16_t kHorizontalEdgeCursor = 110;
constexpr uint16_t kVerticalEdgeCursor = 111;
// Corner marks.
constexpr uint16_t kTopLeftCornerIcon = 112;
constexpr uint16_t kTopRightCornerIcon = 113;
constexpr uint16_t kBottomLeftCornerIcon = 114;

}  // namespace lumo::previewbox
