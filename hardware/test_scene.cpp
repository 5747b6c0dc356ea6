/*
 * Computes the test picture as pure functions of position and frame number, with no state. A
 * caller gets a row's band from BandAt, passes it with u to ShadeAt, and scales the returned
 * kPalette entry by the level. ShadeAt knows nothing of the disc, whose place comes from DiscAt.
 */
#include "hardware/test_scene.h"

#include <cmath>

namespace lumo::hardware::scene {
namespace {

constexpr double kBar = 0.75;
constexpr double kGroundLevel = 0.22;
constexpr double kSurroundLevel = 0.05;
constexpr double kRampStart = 0.05;
constexpr double kRampSpan = 0.85;

constexpr double kDiscLeft = 0.42;
constexpr double kDiscTravel = 0.48;
constexpr double kDiscRow = 0.79;
constexpr double kDiscRadius = 0.10;
constexpr uint32_t kDiscPeriod = 480;  // frames for one trip there and back

}  // namespace

const Rgb kPalette[kPaletteSize] = {
    {kBar, kBar, kBar}, {kBar, kBar, 0}, {0, kBar, kBar}, {0, kBar, 0},       {kBar, 0, kBar},
    {kBar, 0, 0},       {0, 0, kBar},    {1, 1, 1},       {0.80, 0.45, 0.10},
};

Band BandAt(double v) {
  if (v < 0 || v >= 1) return Band::kSurround;
  if (v < kBarsBottom) return Band::kBars;
  if (v < kRampBottom) return Band::kRamp;
  if (v >= kPatchTop && v < kPatchBottom) return Band::kPatchRow;
  return Band::kGround;
}

Shade ShadeAt(Band band, double u) {
  if (u < 0 || u >= 1) band = Band::kSurround;
  switch (band) {
    case Band::kBars:
      // Truncation picks the bar: u = 0.5 gives 3.5, so bar 3, green. With u below 1 the index
      // stays below 7.
      return {static_cast<uint8_t>(u * kBarCount), 1.0};
    case Band::kRamp:
      return {kNeutral, kRampStart + kRampSpan * u};
    case Band::kPatchRow:
      if (u >= kPatchLeft && u < kPatchRight) return {kNeutral, kPatchLevel};
      return {kNeutral, kGroundLevel};
    case Band::kGround:
      return {kNeutral, kGroundLevel};
    case Band::kSurround:
      break;
  }
  return {kNeutral, kSurroundLevel};
}

Disc DiscAt(uint32_t frame) {
  const double phase = static_cast<double>(frame % kDiscPeriod) / kDiscPeriod;
  // Rises from 0 to 1 and back: frame 120 gives 0.5 and u = 0.66, frame 240 gives 1 and u = 0.90.
  const double there = 1 - std::fabs(2 * phase - 1);
  return {kDiscLeft + kDiscTravel * there, kDiscRow, kDiscRadius};
}

}  // namespace lumo::hardware::scene
