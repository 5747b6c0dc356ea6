/*
 * Turns a capture report into text: aligned lines for a reader, or a single line holding one JSON
 * object. The report's free text reaches the JSON through the quoting function, which uses a
 * strict UTF-8 check to decide which bytes may pass unchanged. The exposure state is derived from
 * the history first and kept in the report, so both outputs tell the same story about it.
 */
#include "tools/lumocap/capture_report.h"

#include <string_view>

namespace lumo::capture {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
size_t Utf8SequenceLength(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty; JsonString passes the rest of a
  // string from an index still inside it.
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  char32_t code = 0;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms of
  // ASCII, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed; this also keeps the loop below
  // inside the view.
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC, the
    // euro sign.
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. It refuses overlong forms,
  // such as E0 80 AF, which decodes to 0x2F, below 0x800. Surrogates are refused too, so ED A0 80
  // (0xD800) fails.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid =
      code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? length : 0;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (byte < 0x80) {
      out += c;
    } else if (const size_t length = Utf8SequenceLength(std::string_view(text).substr(i))) {
      // File names are UTF-8 and pass as they are.
      out.append(text, i, length);
      // The loop's own increment makes the last step, so a three-byte sequence moves `i` by 2 here
      // and by 1 there.
      i += length - 1;
    } else {
      // Texts from the libraries are in the platform's code page: a byte that is not UTF-8 is
      // given as the character of the same number, so the object stays valid.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

// The order of the tests matters: a manual exposure wins whatever the history holds, and a history
// that cannot tell yet is given as unknown, not as a verdict on settling.
ExposureState StateOf(const ExposureHistory& history, bool manual) {
  if (manual) return ExposureState::kManual;
  if (!history.Known()) return ExposureState::kUnknown;
  return history.Settled() ? ExposureState::kSettled : ExposureState::kNotSettled;
}

namespace {

const char* StateName(ExposureState state) {
  switch (state) {
    case ExposureState::kSettled:
      return "settled";
    case ExposureState::kNotSettled:
      return "not settled";
    case ExposureState::kManual:
      return "manual";
    case ExposureState::kUnknown:
      // Falls to the return below the switch, which also covers a value outside the enumeration.
      break;
  }
  return "unknown";
}

}  // namespace

void PrintSummary(std::FILE* stream, const CaptureReport& r) {
  // With no device name both the ", channel " label and the name print as empty strings, so the
  // line ends after the profile.
  std::fprintf(stream, "camera      %s, profile %s%s%s\n", r.camera.c_str(),
               r.identity.profile.c_str(), r.identity.device.empty() ? "" : ", channel ",
               r.identity.device.c_str());
  std::fprintf(stream, "picture     %d x %d, %u bits, %s, zoom %s\n", r.width, r.height, r.bits,
               r.colourFormat.c_str(), r.zoomIn ? "in" : "out");
  std::fprintf(stream, "warm-up     %d frame%s skipped\n", r.skipped, r.skipped == 1 ? "" : "s");
  if (r.interrupted) {
    std::fprintf(stream, "frames      %d of %d (interrupted) in %.2f s, %.2f fps\n", r.frames,
                 r.framesRequested, r.seconds, r.fps);
  } else {
    std::fprintf(stream, "frames      %d in %.2f s, %.2f fps\n", r.frames, r.seconds, r.fps);
  }
  // Held as size_t because the %zu conversions below require exactly that type.
  constexpr size_t kWindow = ExposureHistory::kSettledFrames;
  std::fprintf(stream, "exposure    shutter %u, gain %u, ", r.exposure.shutter, r.exposure.gain);
  switch (r.exposureState) {
    case ExposureState::kSettled:
      std::fprintf(stream, "settled (unchanged over the last %zu frames)\n", kWindow);
      break;
    case ExposureState::kNotSettled:
      std::fprintf(stream, "not settled (changed within the last %zu frames)\n", kWindow);
      break;
    case ExposureState::kUnknown:
      std::fprintf(stream, "unknown (fewer than %zu frames to tell whether settled)\n", kWindow);
      break;
    case ExposureState::kManual:
      std::fprintf(stream, "manual\n");
      break;
  }
  std::fprintf(stream, "brightness  %.1f (mean luminance of the last picture)\n", r.brightness);
  if (r.saved.empty()) {
    std::fprintf(stream, "saved       nothing\n");
  } else if (r.saved.size() == 1) {
    std::fprintf(stream, "saved       %s\n", r.saved.front().c_str());
  } else {
    // Gives only the first and last names in the order saved; the JSON object lists them all.
    std::fprintf(stream, "saved       %zu files, %s ... %s\n", r.saved.size(),
                 r.saved.front().c_str(), r.saved.back().c_str());
  }
}

// The %s fields filled by JsonString bring their own quotes, so the format has none around them;
// zoom and exposureState are fixed words and are quoted in the format itself. "settled" is false
// for manual and unknown exposures as well, and "exposureState" tells those cases apart.
void PrintJson(std::FILE* stream, const CaptureReport& r) {
  std::string saved = "[";
  // The comma goes before each element but the first, so an empty list gives [].
  for (size_t i = 0; i < r.saved.size(); ++i) {
    if (i > 0) saved += ",";
    saved += JsonString(r.saved[i]);
  }
  saved += "]";
  std::fprintf(stream,
               "{\"camera\":%s,\"profile\":%s,\"device\":%s,\"width\":%d,\"height\":%d,"
               "\"bits\":%u,\"format\":%s,\"zoom\":\"%s\",\"skipped\":%d,\"frames\":%d,"
               "\"repeats\":%llu,\"seconds\":%.3f,\"fps\":%.2f,\"shutter\":%u,\"gain\":%u,"
               "\"settled\":%s,\"exposureState\":\"%s\",\"brightness\":%.2f,"
               "\"interrupted\":%s,\"saved\":%s}\n",
               JsonString(r.camera).c_str(), JsonString(r.identity.profile).c_str(),
               JsonString(r.identity.device).c_str(), r.width, r.height, r.bits,
               JsonString(r.colourFormat).c_str(), r.zoomIn ? "in" : "out", r.skipped, r.frames,
               static_cast<unsigned long long>(r.repeats), r.seconds, r.fps, r.exposure.shutter,
               r.exposure.gain, r.exposureState == ExposureState::kSettled ? "true" : "false",
               StateName(r.exposureState), r.brightness, r.interrupted ? "true" : "false",
               saved.c_str());
}

}  // namespace lumo::capture
