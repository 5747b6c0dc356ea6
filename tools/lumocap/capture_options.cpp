#include "tools/lumocap/capture_options.h"

#include <strings.h>

#include <charconv>
#include <cstring>

namespace lumo::capture {

const char* const kUsage =
    "usage: lumocap [options]\n"
    "Captures frames from the Lumo camera through LUMOPLUG.DLL and saves them.\n"
    "\n"
    "  --camera L1|S1|S2          simulated camera to plug for this run (else LUMO_USB, else L1)\n"
    "  --size VGA|QVGA|1/16|CIF|QCIF|WxH\n"
    "                             picture size (else the stored format)\n"
    "  --bits 8|16|24             colour depth: grey, 5-5-5 or 24-bit colour\n"
    "  --quality fast|still       colour rendering\n"
    "  --zoom in|out              in: a window of the sensor; out: the whole field, scaled\n"
    "  --frames N                 frames to capture (default 30)\n"
    "  --out DIR                  folder for the pictures (default ./out)\n"
    "  --save all|last|none       which frames to save (default all)\n"
    "  --format png|bmp|both      file format (default png)\n"
    "  --pace realtime|fast       simulated bus timing (else LUMO_USB_PACE, else realtime)\n"
    "  --json                     print one JSON object instead of the summary\n"
    "  --help                     this text\n"
    "\n"
    "Exit status: 0 done, 1 the capture failed, 2 bad arguments, 130 interrupted.\n";

namespace {

struct NamedSize {
  const char* name;
  int32_t width;
  int32_t height;
};
constexpr NamedSize kNamedSizes[] = {
    {"VGA", 640, 480}, {"QVGA", 320, 240}, {"1/16", 160, 120},
    {"CIF", 352, 288}, {"QCIF", 176, 144},
};

bool Equals(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::optional<int32_t> ParsePositive(std::string_view text, int32_t limit) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > limit) {
    return std::nullopt;
  }
  return value;
}

// The option table: each option's name and whether it takes a value.
struct KnownOption {
  const char* name;
  bool takesValue;
};
constexpr KnownOption kKnownOptions[] = {
    {"camera", true}, {"size", true},   {"bits", true},  {"quality", true},
    {"zoom", true},   {"frames", true}, {"out", true},   {"save", true},
    {"format", true}, {"pace", true},   {"json", false}, {"help", false},
};

template <typename T>
struct Word {
  const char* text;
  T value;
};

// Looks `value` up among `words` without regard to case.
template <typename T, size_t N>
std::optional<T> Lookup(std::string_view value, const Word<T> (&words)[N]) {
  for (const Word<T>& word : words) {
    if (Equals(value, word.text)) return word.value;
  }
  return std::nullopt;
}

constexpr Word<const char*> kCameras[] = {{"L1", "L1"}, {"S1", "S1"}, {"S2", "S2"}};
constexpr Word<uint16_t> kBits[] = {{"8", 8}, {"16", 16}, {"24", 24}};
constexpr Word<Quality> kQualities[] = {{"fast", Quality::kFast}, {"still", Quality::kStill}};
constexpr Word<Zoom> kZooms[] = {{"in", Zoom::kIn}, {"out", Zoom::kOut}};
constexpr Word<SaveMode> kSaveModes[] = {
    {"all", SaveMode::kAll}, {"last", SaveMode::kLast}, {"none", SaveMode::kNone}};
struct FileFormats {
  bool png;
  bool bmp;
};
constexpr Word<FileFormats> kFormats[] = {
    {"png", {true, false}}, {"bmp", {false, true}}, {"both", {true, true}}};
constexpr Word<const char*> kPaces[] = {{"realtime", "realtime"}, {"fast", "fast"}};

// Applies one option; returns an error text or an empty string.
std::string Apply(CaptureOptions& o, std::string_view name, std::string_view value) {
  const std::string bad = "bad value '" + std::string(value) + "' for --" + std::string(name);
  if (name == "camera") {
    const auto camera = Lookup(value, kCameras);
    if (!camera) return bad + " (L1, S1 or S2)";
    o.camera = *camera;
  } else if (name == "size") {
    o.size = ParsePictureSize(value);
    if (!o.size) return bad + " (VGA, QVGA, 1/16, CIF, QCIF or WIDTHxHEIGHT)";
  } else if (name == "bits") {
    o.bits = Lookup(value, kBits);
    if (!o.bits) return bad + " (8, 16 or 24)";
  } else if (name == "quality") {
    o.quality = Lookup(value, kQualities);
    if (!o.quality) return bad + " (fast or still)";
  } else if (name == "zoom") {
    o.zoom = Lookup(value, kZooms);
    if (!o.zoom) return bad + " (in or out)";
  } else if (name == "frames") {
    const auto frames = ParsePositive(value, 1000000);
    if (!frames) return bad + " (a number from 1 to 1000000)";
    o.frames = *frames;
  } else if (name == "out") {
    if (value.empty()) return bad;
    o.outDir = value;
  } else if (name == "save") {
    const auto save = Lookup(value, kSaveModes);
    if (!save) return bad + " (all, last or none)";
    o.save = *save;
  } else if (name == "format") {
    const auto formats = Lookup(value, kFormats);
    if (!formats) return bad + " (png, bmp or both)";
    o.png = formats->png;
    o.bmp = formats->bmp;
  } else if (name == "pace") {
    const auto pace = Lookup(value, kPaces);
    if (!pace) return bad + " (realtime or fast)";
    o.pace = *pace;
  } else if (name == "json") {
    o.json = true;
  } else {
    o.help = true;
  }
  return {};
}

}  // namespace

std::optional<PictureSize> ParsePictureSize(std::string_view text) {
  for (const NamedSize& size : kNamedSizes) {
    if (Equals(text, size.name)) return PictureSize{size.width, size.height, size.name};
  }
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParsePositive(text.substr(0, x), 4096);
  const auto height = ParsePositive(text.substr(x + 1), 4096);
  if (!width || !height) return std::nullopt;
  return PictureSize{*width, *height, std::string(text)};
}

ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 2) != "--") {
      return {{}, "unexpected argument '" + std::string(arg) + "' (see lumocap --help)"};
    }
    arg.remove_prefix(2);
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const KnownOption* option = nullptr;
    for (const KnownOption& candidate : kKnownOptions) {
      if (name == candidate.name) option = &candidate;
    }
    if (option == nullptr) {
      return {{}, "unknown option --" + std::string(name) + " (see lumocap --help)"};
    }
    if (option->takesValue && !value) {
      if (i + 1 >= argc) return {{}, "--" + std::string(name) + " needs a value"};
      value = argv[++i];
    }
    if (!option->takesValue && value) return {{}, "--" + std::string(name) + " takes no value"};
    if (std::string error = Apply(result.options, name, value.value_or("")); !error.empty()) {
      return {{}, error};
    }
  }
  return result;
}

}  // namespace lumo::capture
