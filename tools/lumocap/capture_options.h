// What one lumocap run is asked to do, and the command line that says it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "integrations/client/format_request.h"

namespace lumo::capture {

enum class SaveMode { kAll, kLast, kNone };

// The destination format asked for, and what to do with the frames.
struct CaptureOptions : FormatRequest {
  std::optional<std::string> camera;  // simulated model, "L1"; empty keeps LUMO_USB
  int frames = 30;
  std::string outDir = "out";
  SaveMode save = SaveMode::kAll;
  bool png = true;
  bool bmp = false;
  std::optional<std::string> pace;  // "realtime" or "fast"; empty: LUMO_USB_PACE, else realtime
  bool json = false;
  bool help = false;
};

// The picture sizes a client may ask for by name (VGA, QVGA, 1/16, CIF, QCIF, without regard to
// case), or WIDTHxHEIGHT.
std::optional<PictureSize> ParsePictureSize(std::string_view text);

struct ParseResult {
  CaptureOptions options;
  std::string error;  // empty on success
};

ParseResult ParseCommandLine(int argc, char** argv);

extern const char* const kUsage;

}  // namespace lumo::capture
