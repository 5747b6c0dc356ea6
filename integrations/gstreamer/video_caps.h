// The caps of the camera: every offered size at the three depths the controller renders, 24-bit
// blue-green-red, 16-bit 5-5-5 and 8-bit grey, at a variable frame rate.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "integrations/client/offered_sizes.h"
#include "integrations/gstreamer/gstreamer.h"

namespace lumo::gst {

// The caps field that carries the highest rate measured, as a fraction.
constexpr const char* kMaxFramerateField = "max-framerate";

std::optional<uint16_t> BitsFor(GstVideoFormat format);

// Any size at any of the depths: what the element offers before a camera is open.
GstCaps* TemplateCaps();
// `preferred` (the stored format) first, then every size at each depth.
GstCaps* CameraCaps(const std::vector<capture::PictureSize>& sizes,
                    const capture::PictureSize& preferredSize, uint16_t preferredBits);

}  // namespace lumo::gst
