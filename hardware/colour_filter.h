// The colour filters over the sensor: how strongly each of the four mosaic sites answers light of
// a given colour. Sites are indexed by the parities of the field position, [line][column]; on
// every window the profiles use these equal the parities in the frame.
#pragma once

#include "hardware/camera_model.h"
#include "hardware/hardware_api.h"

namespace lumo::hardware {

struct LUMO_HARDWARE_API Rgb {
  double r;
  double g;
  double b;
};

struct LUMO_HARDWARE_API SiteResponse {
  double site[2][2];  // [line parity][column parity]
};

// Bayer: green at (odd line, even column) and (even line, odd column), red beside the first
// green, blue below it; red and blue answer with half the strength of green.
//
// Luminance/colour difference: filters chosen so that the host's decoding (luminance from the sum
// of neighbours, the red difference from odd lines and the blue difference from even lines, the
// host's built-in output factors) gives back the colour itself, neutral grey as neutral. A colour
// no filter set can deliver is taken less saturated, keeping its hue.
LUMO_HARDWARE_API SiteResponse MosaicResponse(Mosaic mosaic, const Rgb& colour);

}  // namespace lumo::hardware
