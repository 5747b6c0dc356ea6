// One capture run from open to close: the controller is opened as the bridge opens it (multi-
// thread permission 1), the destination format agreed on, the frames captured into one buffer
// of our own, and the controller closed again on every path.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "tools/lumocap/capture_options.h"
#include "tools/lumocap/capture_report.h"

namespace lumo::capture {

// The run stops early, as if that had been the last frame, once `stop` is set. Without a report
// `*error` holds the one line that says what failed.
std::optional<CaptureReport> RunCapture(const CaptureOptions& options,
                                        const std::atomic<bool>& stop, std::string* error);

}  // namespace lumo::capture
