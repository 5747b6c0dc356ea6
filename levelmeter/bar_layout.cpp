/*
 * Turns a level and its thresholds into pixel edges for the painter; parts the level does not
 * reach keep edge 0.
 */
#include "levelmeter/bar_layout.h"

#include <cstdint>

namespace lumo::levelmeter {
namespace {

int Scale(int width, int value, int range) {
  // Multiplies in 64 bits, as 65535 * 65535 does not fit an int.
  return static_cast<int>(int64_t{width} * value / range);
}

}  // namespace

BarLayout LayOutBar(int width, const LevelEventValues& values, int level) {
  BarLayout bar;
  const int range = values.LevelMax - values.LevelMin;
  if (range <= 0 || width <= 0) return bar;
  const int xLow = Scale(width, values.LevelLow, range);
  const int xHigh = Scale(width, values.LevelHigh, range);
  const int xLevel = Scale(width, level, range);
  bar.barEnd = xLevel;
  if (level <= values.LevelLow) {
    bar.greenEnd = xLevel;
  } else if (level < values.LevelHigh) {
    // Width 200, range 100, LevelLow 30, level 50: green ends at 60, yellow at 100.
    bar.greenEnd = xLow;
    bar.yellowEnd = xLevel;
  } else {
    bar.greenEnd = xLow;
    bar.yellowEnd = xHigh;
    bar.redEnd = xLevel;
  }
  return bar;
}

}  // namespace lumo::levelmeter
