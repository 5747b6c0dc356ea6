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

struct CaptureReport {
  std::string camera;  // the simulated bus as plugged, "sim:L1"
  CameraIdentity identity;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  std::string colourFormat;  // "FAST24" and the like
  bool zoomIn = false;
  int framesRequested = 0;
  int frames = 0;
  double seconds = 0;
  double fps = 0;
  Exposure exposure;
  bool settled = false;
  double brightness = 0;  // mean luminance of the last picture
  std::vector<std::string> saved;
  bool interrupted = false;
};

void PrintSummary(std::FILE* stream, const CaptureReport& report);
void PrintJson(std::FILE* stream, const CaptureReport& report);

// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace lumo::capture
