// What one lumocap run is asked to do, and the command line that says it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "integrations/client/format_request.h"
#include "integrations/client/source_controls.h"
#include "integrations/client/warm_up.h"

namespace lumo::capture {

enum class SaveMode { kAll, kLast, kNone };
enum class Verbosity { kQuiet, kNormal, kVerbose };
enum class Listing { kNone, kCameras, kFormats };

struct FileFormats {
  bool png = true;
  bool bmp = false;
  bool jpeg = false;
};

// The destination format asked for, and what to do with the frames.
struct CaptureOptions : FormatRequest {
  std::optional<std::string> model;  // a simulated model to plug for the run, "L1"
  std::optional<int> cameraNumber;   // a camera among those plugged, by its device number
  Listing listing = Listing::kNone;
  int frames = 30;
  // The warm-up: at most this many frames dropped, and this long, while the exposure settles.
  int skip = WarmUpLimits{}.maxFrames;
  std::chrono::milliseconds settleTimeout = WarmUpLimits{}.timeout;
  std::optional<std::string> outDir;   // the folder the output name is in
  std::optional<std::string> output;   // the output name pattern; "-" for standard output
  std::optional<SaveMode> save;        // default all, or last for standard output
  std::optional<FileFormats> formats;  // default from the output name's extension, else PNG
  int jpegQuality = 90;
  bool noClobber = false;
  SourceControls controls;
  std::optional<std::string> pace;  // "realtime" or "fast"; empty: LUMO_USB_PACE, else realtime
  bool json = false;
  Verbosity verbosity = Verbosity::kNormal;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  CaptureOptions options;
  std::string error;  // empty on success
};

ParseResult ParseCommandLine(int argc, char** argv);

extern const char* const kUsage;

}  // namespace lumo::capture
