#include "tools/lumocap/capture_report.h"

namespace lumo::capture {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Texts from the libraries are in the platform's code page, not UTF-8: escape every byte
      // that is not plain ASCII so the object stays valid.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void PrintSummary(std::FILE* stream, const CaptureReport& r) {
  std::fprintf(stream, "camera      %s, profile %s%s%s\n", r.camera.c_str(),
               r.identity.profile.c_str(), r.identity.device.empty() ? "" : ", channel ",
               r.identity.device.c_str());
  std::fprintf(stream, "picture     %d x %d, %u bits, %s, zoom %s\n", r.width, r.height, r.bits,
               r.colourFormat.c_str(), r.zoomIn ? "in" : "out");
  if (r.interrupted) {
    std::fprintf(stream, "frames      %d of %d (interrupted) in %.2f s, %.2f fps\n", r.frames,
                 r.framesRequested, r.seconds, r.fps);
  } else {
    std::fprintf(stream, "frames      %d in %.2f s, %.2f fps\n", r.frames, r.seconds, r.fps);
  }
  std::fprintf(stream, "exposure    shutter %u, gain %u, %s\n", r.exposure.shutter, r.exposure.gain,
               r.settled ? "settled" : "not settled");
  std::fprintf(stream, "brightness  %.1f (mean luminance of the last picture)\n", r.brightness);
  if (r.saved.empty()) {
    std::fprintf(stream, "saved       nothing\n");
  } else if (r.saved.size() == 1) {
    std::fprintf(stream, "saved       %s\n", r.saved.front().c_str());
  } else {
    std::fprintf(stream, "saved       %zu files, %s ... %s\n", r.saved.size(),
                 r.saved.front().c_str(), r.saved.back().c_str());
  }
}

void PrintJson(std::FILE* stream, const CaptureReport& r) {
  std::string saved = "[";
  for (size_t i = 0; i < r.saved.size(); ++i) {
    if (i > 0) saved += ",";
    saved += JsonString(r.saved[i]);
  }
  saved += "]";
  std::fprintf(stream,
               "{\"camera\":%s,\"profile\":%s,\"device\":%s,\"width\":%d,\"height\":%d,"
               "\"bits\":%u,\"format\":%s,\"zoom\":\"%s\",\"frames\":%d,\"seconds\":%.3f,"
               "\"fps\":%.2f,\"shutter\":%u,\"gain\":%u,\"settled\":%s,\"brightness\":%.2f,"
               "\"interrupted\":%s,\"saved\":%s}\n",
               JsonString(r.camera).c_str(), JsonString(r.identity.profile).c_str(),
               JsonString(r.identity.device).c_str(), r.width, r.height, r.bits,
               JsonString(r.colourFormat).c_str(), r.zoomIn ? "in" : "out", r.frames, r.seconds,
               r.fps, r.exposure.shutter, r.exposure.gain, r.settled ? "true" : "false",
               r.brightness, r.interrupted ? "true" : "false", saved.c_str());
}

}  // namespace lumo::capture
