// The statistics file of the spectrum check: one line of phase statistics per interval, for an
// outside measuring tool. The header goes out once per process.
#pragma once

#include <cstdint>

#include "colour/lumoclr.h"

namespace lumo::colour {

struct PhaseStatistics {
  int32_t mean[4];       // p00, p01, p10, p11
  int32_t deviation[4];  // same order
  int32_t brightness;
  int32_t black;  // the mean black sample
};

// Whether the parameters can be taken: an enabled check needs a terminated file name.
bool SpectrumParamsValid(const SpectrumCheckParams& params);

// Records `statistics` when the parameters ask for it and a new interval has begun. False when
// the file cannot be written.
bool RecordSpectrumLine(const SpectrumCheckParams& params, const PhaseStatistics& statistics);

}  // namespace lumo::colour
