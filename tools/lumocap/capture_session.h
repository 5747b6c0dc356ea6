// One capture run from open to close: the camera opened, the destination format agreed on, the
// user's picture controls applied, new frames dropped until the exposure has settled, then the
// frames captured and saved, and the controller closed again on every path.
#pragma once

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "tools/lumocap/capture_options.h"
#include "tools/lumocap/capture_report.h"

namespace lumo::capture {

struct CaptureStreams {
  std::FILE* progress = nullptr;  // the progress line; null for none
  std::FILE* verbose = nullptr;   // a line per frame; null for none
};

struct CaptureResult {
  std::optional<CaptureReport> report;  // empty when the run failed
  std::string error;  // what failed; with a report, what went wrong after the capture
};

// The run stops early, as if that had been the last frame, once `stop` is set.
CaptureResult RunCapture(const CaptureOptions& options, const std::atomic<bool>& stop,
                         const CaptureStreams& streams);

}  // namespace lumo::capture
