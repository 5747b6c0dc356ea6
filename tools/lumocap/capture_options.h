// What one lumocap run is asked to do, and the command line that says it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::capture {

enum class SaveMode { kAll, kLast, kNone };
enum class Quality { kFast, kStill };
enum class Zoom { kIn, kOut };

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  std::string name;  // as the user wrote it
};

struct CaptureOptions {
  std::optional<std::string> camera;  // simulated model, "L1"; empty keeps LUMO_USB
  std::optional<PictureSize> size;    // empty: the stored format
  std::optional<uint16_t> bits;
  std::optional<Quality> quality;
  std::optional<Zoom> zoom;
  int frames = 30;
  std::string outDir = "out";
  SaveMode save = SaveMode::kAll;
  bool png = true;
  bool bmp = false;
  std::optional<std::string> pace;  // "realtime" or "fast"; empty: LUMO_USB_PACE, else realtime
  bool json = false;
  bool help = false;

  // True when the destination format differs from the stored one in any respect.
  bool OverridesFormat() const { return size || bits || quality || zoom; }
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
