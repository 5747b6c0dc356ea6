// How a rendered frame reaches the destination: straight from LUMOCLR, or rendered aside and
// resampled by one of the fixed patterns, chosen from the current row, size class, zoom and
// quality.
#pragma once

#include <optional>

#include "common/cs_video_format.h"
#include "controller/resampling.h"

namespace lumo::controller {

struct ConversionPlan {
  bool renderIntoDestination;
  // Set when a rendering aside is mapped into the destination; none leaves it untouched.
  std::optional<Resampling> resampling;
};

ConversionPlan PlanConversion(const CSVideoFormat& format);

}  // namespace lumo::controller
