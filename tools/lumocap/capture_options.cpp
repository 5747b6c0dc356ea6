/*
 * Turns the command line into a CaptureOptions or into one line of error text. ParseCommandLine
 * runs getopt_long over the arguments and hands each option to Apply, which reads the value
 * through the word tables or the number parsers and stores it; Complaint words what getopt
 * rejects. The first error ends the scan. Checks that involve several options wait until the scan
 * is over, so the order of options on the line does not matter to them. getopt keeps its position
 * in global variables, so two parses must not run at once.
 */
#include "tools/lumocap/capture_options.h"

#include <getopt.h>
#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "integrations/client/picture_sizes.h"
#include "integrations/client/transport_profiles.h"
#include "tools/lumocap/output_plan.h"

namespace lumo::capture {

// The text holds %d, %04d and %%, so it must be printed as a plain string and never as a printf
// format. Its limits and words are typed by hand: a change to a table, a range or a message below
// has to be made here too.
const char* const kUsage =
    "Usage: lumocap [OPTION]...\n"
    "Capture frames from a Lumo camera through LUMOPLUG.DLL and save them as pictures.\n"
    "Before the first picture, frames are dropped until the automatic exposure has settled.\n"
    "\n"
    "Camera:\n"
    "      --camera N|MODEL       camera N of --list-cameras, or a simulated MODEL (L1, S1, S2,\n"
    "                             also written sim:L1) plugged for this run alone\n"
    "      --list-cameras         list every plugged camera: number, model, profile, device\n"
    "      --list-formats         list every size and depth the camera offers\n"
    "      --pace realtime|fast   simulated bus timing (else LUMO_USB_PACE, else realtime)\n"
    "\n"
    "Format (each one left out keeps the stored format's choice):\n"
    "  -s, -r, --size, --resolution VGA|QVGA|1/16|CIF|QCIF|WIDTHxHEIGHT\n"
    "                             picture size\n"
    "      --bits 8|16|24         grey, 5-5-5 or 24-bit colour\n"
    "      --quality fast|still   colour rendering at 16 and 24 bits\n"
    "      --zoom in|out          in: a window of the sensor; out: the whole field, scaled\n"
    "\n"
    "Frames:\n"
    "  -n, --frames N             frames to capture after the warm-up (default 30)\n"
    "      --skip N               drop at most N frames while the exposure settles (default\n"
    "                             200; 0: no warm-up)\n"
    "      --settle-timeout S     and for at most S seconds (default 30; 0: no warm-up)\n"
    "\n"
    "Picture controls (for this run; the shutter and gain in effect are stored at the end):\n"
    "      --shutter N            manual exposure with this shutter value\n"
    "      --gain N               manual exposure with this gain value\n"
    "      --brightness N         automatic exposure aiming at brightness N (0 to 255 above\n"
    "                             black; the built-in target is 70)\n"
    "      --awb auto|manual      automatic or manual white balance\n"
    "      --red N, --green N, --blue N\n"
    "                             manual white balance, -100 to 100 (implies --awb manual)\n"
    "      --gamma 1.0|1.4|1.8|2.2\n"
    "      --sharpness soft|standard|hard\n"
    "\n"
    "Output:\n"
    "  -o, --output NAME          name of the saved pictures; %d, %04d and the like stand for\n"
    "                             the frame number, %% for a percent sign, - for standard\n"
    "                             output (default frame-%04d and the format's extension)\n"
    "      --out DIR              folder of the pictures (default ./out unless -o is given)\n"
    "      --save all|last|none   which frames to save (default all; last for -o -)\n"
    "      --format png|bmp|jpeg|both\n"
    "                             file format (default from the name's extension, else png;\n"
    "                             both is png and bmp)\n"
    "      --jpeg-quality N       JPEG quality, 1 to 100 (default 90)\n"
    "      --no-clobber           never replace an existing file; stop instead\n"
    "      --json                 print one JSON object instead of the summary\n"
    "  -q, --quiet                print no progress and no summary\n"
    "  -v, --verbose              print the exposure of every frame\n"
    "  -h, --help                 print this help and exit\n"
    "      --version              print the version and exit\n"
    "\n"
    "The summary goes to standard output, or to standard error when the picture does; progress\n"
    "and errors go to standard error. Settings are kept in $LUMO_HOME/HKCU.reg (by default\n"
    "${XDG_CONFIG_HOME:-$HOME/.config}/lumo).\n"
    "\n"
    "Exit status: 0 done; 1 the capture failed or its pictures or settings could not be\n"
    "written; 2 bad arguments; 130 interrupted (SIGINT); 143 terminated (SIGTERM).\n";

namespace {

// Ids that getopt_long returns. Options with a short form use its letter, because that is what
// getopt gives for -n as well as --frames; the rest start at 256, above every character code, so
// they clash with no letter, nor with '?' and ':'.
enum OptionId : int {
  kHelp = 'h',
  kQuiet = 'q',
  kVerbose = 'v',
  kSize = 's',
  kResolution = 'r',
  kFrames = 'n',
  kOutput = 'o',
  kVersion = 256,
  kCamera,
  kListCameras,
  kListFormats,
  kBits,
  kQuality,
  kZoom,
  kSkip,
  kSettleTimeout,
  kOut,
  kSave,
  kFormat,
  kJpegQuality,
  kNoClobber,
  kShutter,
  kGain,
  kBrightness,
  kAwb,
  kRed,
  kGreen,
  kBlue,
  kGamma,
  kSharpness,
  kPace,
  kJson,
};

// The leading colon makes getopt return ':' for a missing value and '?' for the rest, which
// Complaint relies on. A colon after a letter means that it takes a value.
constexpr const char* kShortOptions = ":hqvs:r:n:o:";

// The all-null last row ends the table for getopt_long. Each row's last field is returned as the
// id, so a new option needs a row here, an id above and a case in Apply.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"quiet", no_argument, nullptr, kQuiet},
    {"verbose", no_argument, nullptr, kVerbose},
    {"camera", required_argument, nullptr, kCamera},
    {"list-cameras", no_argument, nullptr, kListCameras},
    {"list-formats", no_argument, nullptr, kListFormats},
    {"size", required_argument, nullptr, kSize},
    {"resolution", required_argument, nullptr, kResolution},
    {"bits", required_argument, nullptr, kBits},
    {"quality", required_argument, nullptr, kQuality},
    {"zoom", required_argument, nullptr, kZoom},
    {"frames", required_argument, nullptr, kFrames},
    {"skip", required_argument, nullptr, kSkip},
    {"settle-timeout", required_argument, nullptr, kSettleTimeout},
    {"output", required_argument, nullptr, kOutput},
    {"out", required_argument, nullptr, kOut},
    {"save", required_argument, nullptr, kSave},
    {"format", required_argument, nullptr, kFormat},
    {"jpeg-quality", required_argument, nullptr, kJpegQuality},
    {"no-clobber", no_argument, nullptr, kNoClobber},
    {"shutter", required_argument, nullptr, kShutter},
    {"gain", required_argument, nullptr, kGain},
    {"brightness", required_argument, nullptr, kBrightness},
    {"awb", required_argument, nullptr, kAwb},
    {"red", required_argument, nullptr, kRed},
    {"green", required_argument, nullptr, kGreen},
    {"blue", required_argument, nullptr, kBlue},
    {"gamma", required_argument, nullptr, kGamma},
    {"sharpness", required_argument, nullptr, kSharpness},
    {"pace", required_argument, nullptr, kPace},
    {"json", no_argument, nullptr, kJson},
    {nullptr, 0, nullptr, 0},
};

// Upper bound for --frames and --skip alike; Apply's messages spell the number out and must follow
// a change.
constexpr int kMostFrames = 1000000;
constexpr double kLongestSettle = 3600;

// How the user wrote the option: --name for a long option, -x for a short one.
std::string Spelling(int id) {
  // The long table is searched first, so a letter with a long name is reported by that name: a bad
  // value for -n reads --frames. The null test passes over the closing row.
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == id) return std::string("--") + o.name;
  }
  return std::string("-") + static_cast<char>(id);
}

// The length is compared first, since a string_view need not end in a null; after that strncasecmp
// reads no further than a.size() characters. A prefix such as stil does not match still.
bool Equals(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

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

// Accepts a number only if it fills the whole text and lies within low and high, both included.
// from_chars skips no blanks and takes no plus sign, so "12x", " 5", "+5" and an empty text all
// give nullopt, as does a number too large for T.
template <typename T>
std::optional<T> ParseInteger(std::string_view text, T low, T high) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseDecimal(std::string_view text, double low, double high) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Written as !(value >= low) so that nan, which from_chars accepts and which fails every such
  // comparison, is turned down; inf falls to the upper bound.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= low) || value > high) {
    return std::nullopt;
  }
  return value;
}

constexpr Word<const char*> kModels[] = {{"L1", "L1"}, {"S1", "S1"}, {"S2", "S2"}};
constexpr std::string_view kSimulatedPrefix = "sim:";
constexpr Word<uint16_t> kDepths[] = {{"8", 8}, {"16", 16}, {"24", 24}};
constexpr Word<Quality> kQualities[] = {{"fast", Quality::kFast}, {"still", Quality::kStill}};
constexpr Word<Zoom> kZooms[] = {{"in", Zoom::kIn}, {"out", Zoom::kOut}};
constexpr Word<SaveMode> kSaveModes[] = {
    {"all", SaveMode::kAll}, {"last", SaveMode::kLast}, {"none", SaveMode::kNone}};
// The flags stand for png, bmp and jpeg in that order, as the single-format rows show; jpg is a
// second spelling of jpeg, and both leaves jpeg out.
constexpr Word<FileFormats> kFormats[] = {{"png", {true, false, false}},
                                          {"bmp", {false, true, false}},
                                          {"jpeg", {false, false, true}},
                                          {"jpg", {false, false, true}},
                                          {"both", {true, true, false}}};
constexpr Word<bool> kWhiteBalances[] = {{"auto", true}, {"manual", false}};
constexpr Word<int32_t> kSharpnesses[] = {{"soft", 0}, {"standard", 1}, {"hard", 2}};
constexpr Word<const char*> kPaces[] = {{"realtime", "realtime"}, {"fast", "fast"}};

// Applies one option; returns an error text or an empty string.
std::string Apply(CaptureOptions& o, int id, std::string_view value) {
  const std::string bad = "bad value '" + std::string(value) + "' for " + Spelling(id);
  switch (id) {
    case kHelp:
      o.help = true;
      break;
    case kVersion:
      o.version = true;
      break;
    case kQuiet:
      o.verbosity = Verbosity::kQuiet;
      break;
    case kVerbose:
      o.verbosity = Verbosity::kVerbose;
      break;
    case kCamera: {
      // A number is tried first, and only on the whole value: 2 is a camera number, while sim:2
      // goes on to the models and fails there.
      if (const auto number = ParseInteger(value, 0, kDeviceNumbers - 1)) {
        o.cameraNumber = *number;
        // Number and model exclude each other, and the later --camera wins: after --camera L1
        // --camera 2 only the number is set.
        o.model.reset();
        break;
      }
      const std::string_view model =
          value.starts_with(kSimulatedPrefix) ? value.substr(kSimulatedPrefix.size()) : value;
      const auto known = Lookup(model, kModels);
      if (!known) return bad + " (a camera number 0 to 9, or L1, S1, S2)";
      o.model = *known;
      o.cameraNumber.reset();
      break;
    }
    case kListCameras:
      o.listing = Listing::kCameras;
      break;
    case kListFormats:
      o.listing = Listing::kFormats;
      break;
    case kSize:
    case kResolution:
      o.size = ParsePictureSize(value);
      if (!o.size) return bad + " (VGA, QVGA, 1/16, CIF, QCIF or WIDTHxHEIGHT)";
      break;
    case kBits:
      // A failed lookup empties the field, but that never gets out, since ParseCommandLine returns
      // fresh options with any error.
      o.bits = Lookup(value, kDepths);
      if (!o.bits) return bad + " (8, 16 or 24)";
      break;
    case kQuality:
      o.quality = Lookup(value, kQualities);
      if (!o.quality) return bad + " (fast or still; the quality of JPEG files is --jpeg-quality)";
      break;
    case kZoom:
      o.zoom = Lookup(value, kZooms);
      if (!o.zoom) return bad + " (in or out)";
      break;
    case kFrames: {
      const auto frames = ParseInteger(value, 1, kMostFrames);
      if (!frames) return bad + " (a number from 1 to 1000000)";
      o.frames = *frames;
      break;
    }
    case kSkip: {
      const auto skip = ParseInteger(value, 0, kMostFrames);
      if (!skip) return bad + " (a number from 0 to 1000000)";
      o.skip = *skip;
      break;
    }
    case kSettleTimeout: {
      const auto seconds = ParseDecimal(value, 0, kLongestSettle);
      if (!seconds) return bad + " (seconds, 0 to 3600)";
      // Rounded to the nearest millisecond: 2.5 becomes 2500, and anything under 0.0005 becomes 0.
      o.settleTimeout = std::chrono::milliseconds(std::llround(*seconds * 1000));
      break;
    }
    case kOutput:
      if (value.empty()) return bad;
      o.output = value;
      break;
    case kOut:
      if (value.empty()) return bad;
      o.outDir = value;
      break;
    case kSave:
      o.save = Lookup(value, kSaveModes);
      if (!o.save) return bad + " (all, last or none)";
      break;
    case kFormat:
      o.formats = Lookup(value, kFormats);
      if (!o.formats) return bad + " (png, bmp, jpeg or both)";
      break;
    case kJpegQuality: {
      const auto quality = ParseInteger(value, 1, 100);
      if (!quality) return bad + " (1 to 100)";
      o.jpegQuality = *quality;
      break;
    }
    case kNoClobber:
      o.noClobber = true;
      break;
    case kShutter:
    case kGain:
    case kBrightness: {
      // Parsing as uint16_t lets from_chars itself refuse 70000 as out of range and -1 as no
      // number; the type is spelled out because the plain bounds would make it int.
      const auto number = ParseInteger<uint16_t>(value, 0, UINT16_MAX);
      if (!number) return bad + " (a number from 0 to 65535)";
      (id == kShutter ? o.controls.shutter
       : id == kGain  ? o.controls.gain
                      : o.controls.brightness) = *number;
      break;
    }
    case kAwb:
      o.controls.autoWhiteBalance = Lookup(value, kWhiteBalances);
      if (!o.controls.autoWhiteBalance) return bad + " (auto or manual)";
      break;
    case kRed:
    case kGreen:
    case kBlue: {
      // Only the gain is stored; the automatic white balance field is left alone, so --red and
      // --awb may come in either order.
      const auto gain = ParseInteger<int32_t>(value, kColourGainMin, kColourGainMax);
      if (!gain) return bad + " (-100 to 100)";
      (id == kRed ? o.controls.red : id == kGreen ? o.controls.green : o.controls.blue) = *gain;
      break;
    }
    case kGamma: {
      const auto gamma = ParseDecimal(value, 0, 10);
      if (!gamma) return bad + " (1.0, 1.4, 1.8 or 2.2)";
      // Gamma is kept in tenths, rounded: 1.4 becomes 14. Any number from 0 to 10 gets this far,
      // so 1.5 is stored as 15, and CheckSourceControls sees it after the scan.
      o.controls.gamma = static_cast<uint16_t>(std::lround(*gamma * 10));
      break;
    }
    case kSharpness:
      o.controls.sharpness = Lookup(value, kSharpnesses);
      if (!o.controls.sharpness) return bad + " (soft, standard or hard)";
      break;
    case kPace: {
      const auto pace = Lookup(value, kPaces);
      if (!pace) return bad + " (realtime or fast)";
      o.pace = *pace;
      break;
    }
    case kJson:
      o.json = true;
      break;
    default:
      return "unhandled option";
  }
  return {};
}

// What getopt_long found wrong with the argument before `optind`.
std::string Complaint(int result, char** argv) {
  const char* argument = argv[optind - 1];
  if (result == ':') return Spelling(optopt) + " needs a value";
  const bool longForm = std::strncmp(argument, "--", 2) == 0;
  // For a long option getopt sets optopt to its id when a value was given where none is taken, as
  // in --json=1, and to 0 when the name is unknown or fits several options.
  if (longForm && optopt != 0) return Spelling(optopt) + " takes no value";
  if (longForm) {
    const std::string_view name(argument);
    return "unknown or ambiguous option " + std::string(name.substr(0, name.find('=')));
  }
  return std::string("unknown option -") + static_cast<char>(optopt);
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  CaptureOptions& o = result.options;
  const std::string seeHelp = " (see lumocap --help)";
  optind = 0;  // a fresh scan, also for a second parse in one process
  opterr = 0;
  for (;;) {
    const int id = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (id == -1) break;
    if (id == '?' || id == ':') return {{}, Complaint(id, argv) + seeHelp};
    // optarg is null for an option without a value, and a string_view must not be built from null,
    // hence the empty string.
    if (std::string error = Apply(o, id, optarg != nullptr ? optarg : ""); !error.empty()) {
      return {{}, error};
    }
  }
  // getopt_long by default moves plain arguments behind the options, reordering argv itself, so
  // everything left from optind on is an argument no option took.
  if (optind < argc)
    return {{}, "unexpected argument '" + std::string(argv[optind]) + "'" + seeHelp};
  // Help, the version and the camera list need no controls and no output names, so a clash between
  // those is not reported here; a malformed value already was, during the scan.
  if (o.help || o.version || o.listing == Listing::kCameras) return result;
  if (std::string error = CheckSourceControls(o.controls); !error.empty()) return {{}, error};
  std::string error;
  // Listing the formats saves no picture, so the output names are checked only for a capture.
  if (o.listing == Listing::kNone && !PlanOutput(o, &error)) return {{}, error};
  return result;
}

}  // namespace lumo::capture
