// What every simulated camera looks at: seven colour bars across the top, a grey ramp below
// them, and underneath a neutral grey patch on a darker neutral ground, with an orange disc
// drifting slowly from side to side. Positions are fractions of the picture field (u across,
// v down); outside the field lies a dark neutral surround.
#pragma once

#include <cstdint>

#include "hardware/colour_filter.h"
#include "hardware/hardware_api.h"

namespace lumo::hardware::scene {

// Horizontal bands of the scene; every point of one band row has its colour given by u alone.
enum class Band : uint8_t { kBars, kRamp, kGround, kPatchRow, kSurround };
constexpr int kBandCount = 5;

constexpr int kBarCount = 7;
// The palette: the bars (white, yellow, cyan, green, magenta, red, blue at 75 %), unit neutral,
// the disc's orange.
constexpr int kNeutral = kBarCount;
constexpr int kDiscColour = kBarCount + 1;
constexpr int kPaletteSize = kBarCount + 2;
LUMO_HARDWARE_API extern const Rgb kPalette[kPaletteSize];

constexpr double kBarsBottom = 0.42;
constexpr double kRampBottom = 0.58;
constexpr double kPatchLeft = 0.07;
constexpr double kPatchRight = 0.31;
constexpr double kPatchTop = 0.65;
constexpr double kPatchBottom = 0.93;
constexpr double kPatchLevel = 0.45;

struct LUMO_HARDWARE_API Shade {
  uint8_t palette;
  double level;  // scales the palette colour
};

LUMO_HARDWARE_API Band BandAt(double v);
LUMO_HARDWARE_API Shade ShadeAt(Band band, double u);

// The disc at a given frame: centre, and radius as a fraction of the field's height (it is round
// in sensor pixels). It stays right of the patch and below the ramp.
struct LUMO_HARDWARE_API Disc {
  double u;
  double v;
  double radius;
};
LUMO_HARDWARE_API Disc DiscAt(uint32_t frame);

}  // namespace lumo::hardware::scene
