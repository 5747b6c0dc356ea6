// Where and how a run saves its pictures: the file format of each name pattern, or standard
// output, and which frames. Every contradiction among the options is found here, before the
// camera is touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/lumocap/capture_options.h"
#include "tools/lumocap/output_pattern.h"

namespace lumo::capture {

enum class FileFormat { kPng, kBmp, kJpeg };

struct OutputTarget {
  FileFormat format;
  OutputPattern pattern;
};

struct OutputPlan {
  SaveMode save = SaveMode::kAll;
  bool standardOutput = false;
  std::vector<OutputTarget> targets;  // one per format; empty when nothing is saved
};

// Null, with `*error` saying why, when the options contradict each other.
std::optional<OutputPlan> PlanOutput(const CaptureOptions& options, std::string* error);

}  // namespace lumo::capture
