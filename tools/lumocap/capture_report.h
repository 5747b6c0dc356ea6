// What a capture run found, and the two ways of telling it: a summary for people and one JSON
// object for programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "integrations/client/camera_identity.h"
#include "integrations/client/exposure_history.h"

namespace lumo::capture {

// What can be said of the exposure at the end of a run.
enum class ExposureState { kSettled, kNotSettled, kUnknown, kManual };

struct CaptureReport {
  std::string camera;  // the simulated bus as plugged, "sim:L1"
  CameraIdentity identity;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  std::string colourFormat;  // "FAST24" and the like
  bool zoomIn = false;
  int framesRequested = 0;
  int skipped = 0;  // new frames dropped while the exposure settled
  int frames = 0;
  uint64_t repeats = 0;  // requests that found the last frame again
  double seconds = 0;
  double fps = 0;
  Exposure exposure;
  ExposureState exposureState = ExposureState::kUnknown;
  double brightness = 0;  // mean luminance of the last picture
  std::vector<std::string> saved;
  bool interrupted = false;
};

// The state the history gives once the run is over.
ExposureState StateOf(const ExposureHistory& history, bool manual);

void PrintSummary(std::FILE* stream, const CaptureReport& report);
void PrintJson(std::FILE* stream, const CaptureReport& report);

// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace lumo::capture
