// Where the level bar's coloured parts go in a meter of a given width.
#pragma once

#include "levelmeter/audiogauge.h"

namespace lumo::levelmeter {

struct BarLayout {
  // Right edges (exclusive) of the green, yellow and red parts; a part whose right edge is not
  // past the one before it is not drawn.
  int greenEnd = 0;
  int yellowEnd = 0;
  int redEnd = 0;
  int barEnd = 0;  // the painted part, from the left edge
};

// The scale runs over LevelMax - LevelMin across the width; with no range there is no bar.
BarLayout LayOutBar(int width, const LevelEventValues& values, int level);

}  // namespace lumo::levelmeter
