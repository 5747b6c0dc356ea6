#include "hardware/colour_filter.h"

#include <cmath>

namespace lumo::hardware {
namespace {

constexpr double kBayerRedBlueStrength = 0.5;

// The host's luminance/colour-difference decoding in its continuous form, with y the luminance
// above black, u the red and v the blue colour difference (each at the scale of four samples):
//   red   = kRed   (u + 3y/16)
//   green = kGreen (9y/8 - kUCut max(u, 0) - kVCut max(v, 0))
//   blue  = kBlue  (v + y/4 - u/4)
constexpr double kRed = 3072.0 / 512;
constexpr double kGreen = 510.0 / 512;
constexpr double kBlue = 2176.0 / 512;
constexpr double kUCut = 460.0 / 256;
constexpr double kVCut = 332.0 / 256;

struct LumaChroma {
  double y;
  double u;
  double v;
};

// Solves the decoding for the colour; green is piecewise linear in u and v, so each sign case is
// tried and the one consistent with its own signs is taken.
LumaChroma Encode(const Rgb& c) {
  for (const double uCut : {0.0, kUCut}) {
    for (const double vCut : {0.0, kVCut}) {
      const double y =
          (c.g / kGreen + uCut * c.r / kRed + vCut * (c.b / kBlue + 0.25 * c.r / kRed)) /
          (1.125 + 0.1875 * uCut + 0.296875 * vCut);
      const double u = c.r / kRed - 0.1875 * y;
      const double v = c.b / kBlue + 0.25 * c.r / kRed - 0.296875 * y;
      if ((u > 0) == (uCut > 0) && (v > 0) == (vCut > 0)) return {y, u, v};
    }
  }
  return {0, 0, 0};
}

// Every site answers with (y +- u) / 8 or (y +- v) / 8, so a filter set exists while the
// colour differences do not exceed the luminance.
bool Deliverable(const LumaChroma& e) {
  return e.y >= 0 && std::fabs(e.u) <= e.y && std::fabs(e.v) <= e.y;
}

Rgb Desaturated(const Rgb& c, double saturation) {
  const double grey = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
  return {grey + saturation * (c.r - grey), grey + saturation * (c.g - grey),
          grey + saturation * (c.b - grey)};
}

SiteResponse LumaChromaResponse(const Rgb& colour) {
  LumaChroma e = Encode(colour);
  if (!Deliverable(e)) {
    double low = 0;
    double high = 1;
    for (int i = 0; i < 30; ++i) {
      const double mid = (low + high) / 2;
      (Deliverable(Encode(Desaturated(colour, mid))) ? low : high) = mid;
    }
    e = Encode(Desaturated(colour, low));
    if (!Deliverable(e)) e = {0, 0, 0};
  }
  SiteResponse response{};
  // Odd lines carry the red difference: even column minus odd column.
  response.site[1][0] = (e.y + e.u) / 8;
  response.site[1][1] = (e.y - e.u) / 8;
  // Even lines carry the blue difference: odd column minus even column.
  response.site[0][1] = (e.y + e.v) / 8;
  response.site[0][0] = (e.y - e.v) / 8;
  return response;
}

}  // namespace

SiteResponse MosaicResponse(Mosaic mosaic, const Rgb& colour) {
  if (mosaic == Mosaic::kLumaChroma) return LumaChromaResponse(colour);
  SiteResponse response{};
  response.site[1][0] = colour.g;
  response.site[1][1] = kBayerRedBlueStrength * colour.r;
  response.site[0][0] = kBayerRedBlueStrength * colour.b;
  response.site[0][1] = colour.g;
  return response;
}

}  // namespace lumo::hardware
