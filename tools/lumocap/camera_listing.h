// The two listings: every plugged camera with its model, profile and device, and every size and
// depth the chosen camera offers. Each as lines for people or as JSON for programs.
#pragma once

#include <cstdio>
#include <string>

#include "tools/lumocap/capture_options.h"

namespace lumo::capture {

// Each returns an error text, empty on success.
std::string ListCamerasTo(std::FILE* out, bool json);
std::string ListFormatsTo(std::FILE* out, const CaptureOptions& options);

}  // namespace lumo::capture
