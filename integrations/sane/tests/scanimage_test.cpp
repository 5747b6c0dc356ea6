// The backend as Linux programs meet it: Debian's scanimage loads it through SANE's dll backend,
// lists the simulated cameras, shows the options, passes its own backend tests, and writes a
// still in colour and grey at every offered size; the still is the picture lumocap saves at the
// same settings after as many frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "integrations/sane/tests/png_file.h"
#include "integrations/sane/tests/program_run.h"
#include "tests/support/scoped_env.h"

namespace lumo::sane::test {
namespace {

namespace fs = std::filesystem;

// The S1 first: it has only isochronous settings, and a camera held open before it would leave
// it too little of the bus.
constexpr const char* kCameras = "sim:S1,sim:L1,sim:S2";
const char* const kModels[] = {"LUMO-S1", "LUMO-L1", "LUMO-S2"};

// The transport's reader thread off: each frame is read when asked for, so two runs from the
// same settings see the same frames.
constexpr const char* kFramesInOrder =
    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\\USB]\r\n"
    "\"TransMode\"=dword:00000000\r\n";

// A settings home and a SANE configuration folder naming only this backend, with the lumo.conf
// the build ships.
class SaneSetup {
 public:
  explicit SaneSetup(const char* hive = nullptr) {
    fs::create_directories(home_.path() / "config");
    std::ofstream(config()) << "lumo\n";
    fs::copy_file(lumo::test::StageDir() / "etc/sane.d/lumo.conf",
                  home_.path() / "config/lumo.conf");
    fs::create_directories(home_.path() / "settings");
    if (hive != nullptr) std::ofstream(home_.path() / "settings/HKCU.reg") << hive;
  }

  std::string Folder() const { return home_.str(); }

  ProgramResult Run(std::vector<std::string> arguments,
                    const std::string& cameras = kCameras) const {
    std::map<std::string, std::optional<std::string>> environment = {
        {"SANE_CONFIG_DIR", (home_.path() / "config").string()},
        {"LD_LIBRARY_PATH", (lumo::test::StageDir() / "lib/sane").string()},
        {"LUMO_HOME", (home_.path() / "settings").string()},
        {"LUMO_USB", cameras},
        {"LUMO_USB_PACE", "fast"},
        {"LUMO_DISPLAY", "headless"},
        {"SANE_DEBUG_LUMO", "2"},
    };
#ifdef LUMO_SANE_TEST_PRELOAD
    // The programs are not instrumented; the sanitizer's runtime must come first.
    environment["LD_PRELOAD"] = LUMO_SANE_TEST_PRELOAD;
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
    return RunProgram(arguments, environment);
  }

 private:
  fs::path config() const { return home_.path() / "config/dll.conf"; }

  lumo::test::TempDir home_;
};

std::string Scanimage() { return LUMO_SCANIMAGE; }

std::string Device(int number) { return "lumo:" + std::to_string(number); }

// The sizes --help offers: "--size 640x480|320x240|... [320x240]".
std::vector<std::string> OfferedSizes(const std::string& help) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(help, match, std::regex("--size ([0-9x|]+) \\[")));
  std::vector<std::string> sizes;
  std::stringstream list(match[1].str());
  for (std::string size; std::getline(list, size, '|');) sizes.push_back(size);
  return sizes;
}

// Over whole rows: the luminance of a grey picture, the spread of the channels of a colour one.
double Mean(const PngPicture& picture, int firstRow, int endRow, bool saturation) {
  double sum = 0;
  for (int y = firstRow; y < endRow; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      if (picture.channels == 1) {
        sum += p[0];
      } else if (saturation) {
        sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      } else {
        sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      }
    }
  }
  return sum / (double(endRow - firstRow) * picture.width);
}

// The scene has colour bars, light in grey, above a darker neutral ground.
void ExpectUprightScene(const PngPicture& picture, const std::string& what) {
  const int quarter = picture.height / 4;
  const bool colour = picture.channels == 3;
  const double top = Mean(picture, 0, quarter, colour);
  const double bottom = Mean(picture, picture.height - quarter, picture.height, colour);
  EXPECT_GT(top, bottom + 10) << what << ": the bars belong at the top";
  const double whole = Mean(picture, 0, picture.height, false);
  EXPECT_GT(whole, 30) << what;
  EXPECT_LT(whole, 220) << what;
}

TEST(Scanimage, ListsEverySimulatedCamera) {
  const SaneSetup sane;
  const ProgramResult listed = sane.Run({Scanimage(), "-L"});
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  for (int i = 0; i < 3; ++i) {
    const std::string line =
        "device `" + Device(i) + "' is a Orvik Vistrel " + kModels[i] + " webcam";
    EXPECT_NE(listed.output.find(line), std::string::npos) << listed.output;
  }
}

TEST(Scanimage, HelpShowsTheOptions) {
  const SaneSetup sane;
  const ProgramResult help = sane.Run({Scanimage(), "-d", Device(1), "--help"});
  ASSERT_EQ(help.exitCode, 0) << help.errors;
  for (const char* shown :
       {"--mode Color|Gray [Color]", "--size 640x480|320x240|160x120|352x288|176x144",
        "--quality fast|still [fast]", "--preview[=(yes|no)] [no]", "-l 0..320pel", "-y 0..240pel",
        "--brightness auto|0..255", "--auto-exposure[=(yes|no)] [yes]", "--shutter 10..600",
        "--gain 1000..3000", "--auto-white-balance[=(yes|no)] [yes]",
        "--gamma 1.0|1.4|1.8|2.2 [1.8]", "--sharpness soft|standard|hard [inactive]"}) {
    EXPECT_NE(help.output.find(shown), std::string::npos) << shown << "\n" << help.output;
  }
}

TEST(Scanimage, ItsBackendTestsPassForEveryCamera) {
  const SaneSetup sane;
  for (int i = 0; i < 3; ++i) {
    const ProgramResult tested = sane.Run({Scanimage(), "-d", Device(i), "-T"});
    EXPECT_EQ(tested.exitCode, 0) << Device(i) << "\n" << tested.output << tested.errors;
    EXPECT_EQ(tested.output.find("FAIL"), std::string::npos) << tested.output;
  }
}

TEST(Scanimage, WritesAStillInColourAndGreyAtEveryOfferedSize) {
  const SaneSetup sane;
  for (int i = 0; i < 3; ++i) {
    const ProgramResult help = sane.Run({Scanimage(), "-d", Device(i), "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.errors;
    for (const std::string& size : OfferedSizes(help.output)) {
      const int width = std::stoi(size);
      const int height = std::stoi(size.substr(size.find('x') + 1));
      for (const char* mode : {"Color", "Gray"}) {
        const std::string what = Device(i) + " " + size + " " + mode;
        const std::string file = sane.Folder() + "/still.png";
        const ProgramResult scan = sane.Run({Scanimage(), "-d", Device(i), "--format=png", "--mode",
                                             mode, "--size", size, "-o", file});
        ASSERT_EQ(scan.exitCode, 0) << what << "\n" << scan.errors;
        const std::optional<PngPicture> still = ReadPng(file);
        ASSERT_TRUE(still) << what;
        EXPECT_EQ(still->width, width) << what;
        EXPECT_EQ(still->height, height) << what;
        EXPECT_EQ(still->channels, std::string(mode) == "Gray" ? 1 : 3) << what;
        ExpectUprightScene(*still, what);
      }
    }
  }
}

struct SameSettings {
  const char* camera;
  const char* size;
  const char* mode;
  const char* quality;           // null: grey takes none
  int left, top, width, height;  // the area scanned; width 0: the whole picture
};

class TheStill : public testing::TestWithParam<SameSettings> {};

int FramesTaken(const std::string& log) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(log, match, std::regex("still after ([0-9]+) frames"))) << log;
  return match.empty() ? 0 : std::stoi(match[1].str());
}

// lumocap without a warm-up of its own: its frame N is the still taken after N frames.
TEST_P(TheStill, IsWhatLumocapSavesAfterAsManyFrames) {
  const SameSettings& s = GetParam();
  const std::string cameras = std::string("sim:") + s.camera;
  const SaneSetup sane(kFramesInOrder);
  std::vector<std::string> scan = {
      Scanimage(), "-d",     "lumo", "--format=png", "--mode",
      s.mode,      "--size", s.size, "-o",           sane.Folder() + "/still.png"};
  if (s.quality != nullptr) scan.insert(scan.end(), {"--quality", s.quality});
  if (s.width > 0) {
    scan.insert(scan.end(), {"-l", std::to_string(s.left), "-t", std::to_string(s.top), "-x",
                             std::to_string(s.width), "-y", std::to_string(s.height)});
  }
  const ProgramResult scanned = sane.Run(scan, cameras);
  ASSERT_EQ(scanned.exitCode, 0) << scanned.errors;
  const int frames = FramesTaken(scanned.errors);
  ASSERT_GT(frames, 0);

  const SaneSetup other(kFramesInOrder);
  const std::string out = other.Folder() + "/lumocap";
  std::vector<std::string> capture = {(lumo::test::StageDir() / "bin/lumocap").string(),
                                      "--size",
                                      s.size,
                                      "--bits",
                                      std::string(s.mode) == "Gray" ? "8" : "24",
                                      "--skip",
                                      "0",
                                      "--frames",
                                      std::to_string(frames),
                                      "--save",
                                      "last",
                                      "--pace",
                                      "fast",
                                      "--out",
                                      out};
  if (s.quality != nullptr) capture.insert(capture.end(), {"--quality", s.quality});
  const ProgramResult captured = other.Run(capture, cameras);
  ASSERT_EQ(captured.exitCode, 0) << captured.errors;

  char name[32];
  std::snprintf(name, sizeof name, "/frame-%04d.png", frames);
  const std::optional<PngPicture> still = ReadPng(sane.Folder() + "/still.png");
  const std::optional<PngPicture> saved = ReadPng(out + name);
  ASSERT_TRUE(still);
  ASSERT_TRUE(saved);
  ASSERT_EQ(still->channels, saved->channels);
  const int width = s.width > 0 ? s.width : saved->width;
  const int height = s.width > 0 ? s.height : saved->height;
  ASSERT_EQ(still->width, width);
  ASSERT_EQ(still->height, height);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    const size_t rowBytes = static_cast<size_t>(width) * still->channels;
    differing += std::memcmp(still->At(0, y), saved->At(s.left, s.top + y), rowBytes) != 0;
  }
  EXPECT_EQ(differing, 0) << "rows differ from lumocap's picture of frame " << frames;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TheStill,
    testing::Values(SameSettings{"L1", "352x288", "Color", "still", 0, 0, 0, 0},
                    SameSettings{"L1", "640x480", "Gray", nullptr, 100, 60, 200, 150},
                    SameSettings{"S2", "320x240", "Color", "fast", 17, 5, 123, 211},
                    SameSettings{"S1", "176x144", "Gray", nullptr, 0, 0, 0, 0}),
    [](const auto& info) {
      return std::string(info.param.camera) + "_" + info.param.mode +
             (info.param.width > 0 ? "_cropped" : "_whole");
    });

}  // namespace
}  // namespace lumo::sane::test
