// lumocap as a user runs it: the files it leaves, what it reports, and how it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <tuple>

#include "tests/capture_harness.h"
#include "tests/json_value.h"
#include "tests/support/scoped_env.h"

extern char** environ;

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs one of the staged programs with `args`, in this process's environment; `whileRunning`
// is called with its process id once it has started.
ProgramRun RunProgram(const char* name, const std::vector<std::string>& args,
                      const std::function<void(pid_t)>& whileRunning = {}) {
  const TempDir capture;
  const std::string program = (StageDir() / "bin" / name).string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string out = (capture.path() / "out").string();
  const std::string err = (capture.path() / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    if (whileRunning) whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

ProgramRun Lumocap(const std::vector<std::string>& args,
                   const std::function<void(pid_t)>& whileRunning = {}) {
  return RunProgram("lumocap", args, whileRunning);
}

// The one JSON object lumocap printed on its standard output; every run reports these members,
// each of its kind.
JsonValue Summary(const ProgramRun& run) {
  const std::optional<JsonValue> summary = ParseJson(run.out);
  if (!summary || summary->kind != JsonValue::Kind::kObject) {
    ADD_FAILURE() << "not one JSON object: " << run.out;
    return {};
  }
  using Kind = JsonValue::Kind;
  const std::pair<const char*, Kind> kMembers[] = {
      {"camera", Kind::kString},  {"profile", Kind::kString},     {"width", Kind::kNumber},
      {"height", Kind::kNumber},  {"bits", Kind::kNumber},        {"frames", Kind::kNumber},
      {"seconds", Kind::kNumber}, {"fps", Kind::kNumber},         {"shutter", Kind::kNumber},
      {"gain", Kind::kNumber},    {"settled", Kind::kBoolean},    {"brightness", Kind::kNumber},
      {"saved", Kind::kArray},    {"interrupted", Kind::kBoolean}};
  for (const auto& [key, kind] : kMembers) {
    const JsonValue* member = summary->Member(key);
    EXPECT_TRUE(member != nullptr && member->kind == kind) << key << " in " << run.out;
  }
  return *summary;
}

// A member of a summary as written: a number's digits, a string's characters, true or false.
std::string Text(const JsonValue& summary, const char* key) {
  const JsonValue* member = summary.Member(key);
  if (member == nullptr) return {};
  if (member->kind == JsonValue::Kind::kBoolean) return member->boolean ? "true" : "false";
  return member->text;
}

double Number(const JsonValue& summary, const char* key) {
  const JsonValue* member = summary.Member(key);
  return member != nullptr ? member->number : -1;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

uint32_t Little32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

uint32_t Big32(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The pixels of a PNG file, top line first, as grey (1 channel) or red, green, blue (3).
std::vector<uint8_t> DecodePng(const std::string& file, int channels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  return pixels;
}

// The pixels of a bottom-up 8-bit (grey palette) or 24-bit BMP file, top line first, as grey or
// red, green, blue.
std::vector<uint8_t> BmpPixelsTopDown(const std::string& file, int channels) {
  const uint32_t offset = Little32(file, 10);
  const auto width = static_cast<int32_t>(Little32(file, 18));
  const auto height = static_cast<int32_t>(Little32(file, 22));
  const size_t stride = (size_t(width) * channels + 3) / 4 * 4;
  std::vector<uint8_t> pixels;
  for (int32_t y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint8_t*>(file.data() + offset + y * stride);
    for (int32_t x = 0; x < width; ++x) {
      if (channels == 1) {
        pixels.push_back(row[x]);
      } else {
        pixels.insert(pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  return pixels;
}

struct SizeCase {
  const char* camera;
  const char* size;
  int width;
  int height;
};

std::string SizeName(const testing::TestParamInfo<SizeCase>& info) {
  std::string size = info.param.size;
  std::replace(size.begin(), size.end(), '/', '_');
  return std::string(info.param.camera) + "_" + size;
}

class LumocapSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(LumocapSizes, SavesTheLastFrameAsTheBitmapItReceived) {
  ScopedLumoHome home;
  const TempDir out;
  const SizeCase& c = GetParam();
  const ProgramRun run =
      Lumocap({"--camera", c.camera, "--size", c.size, "--bits", "24", "--frames", "20", "--pace",
               "fast", "--save", "last", "--format", "bmp", "--out", out.str(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run);
  EXPECT_EQ(Text(summary, "width"), std::to_string(c.width));
  EXPECT_EQ(Text(summary, "height"), std::to_string(c.height));
  EXPECT_EQ(Text(summary, "bits"), "24");
  EXPECT_EQ(Text(summary, "frames"), "20");
  EXPECT_EQ(Text(summary, "camera"), std::string("sim:") + c.camera);
  EXPECT_EQ(Text(summary, "shutter"), std::to_string(StoredNumber("Shutter").value_or(0)));
  EXPECT_EQ(Text(summary, "gain"), std::to_string(StoredNumber("Gain").value_or(0)));

  const std::vector<fs::path> files = FilesIn(out.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "frame-0020.bmp");
  const std::string bmp = ReadAll(files[0]);
  const uint32_t stride = (uint32_t(c.width) * 3 + 3) / 4 * 4;
  ASSERT_EQ(bmp.size(), 54u + stride * c.height);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Little32(bmp, 2), bmp.size());
  EXPECT_EQ(Little32(bmp, 10), 54u);
  EXPECT_EQ(Little32(bmp, 14), 40u);
  EXPECT_EQ(Little32(bmp, 18), uint32_t(c.width));
  EXPECT_EQ(Little32(bmp, 22), uint32_t(c.height));
  EXPECT_EQ(Little32(bmp, 28) & 0xFFFF, 24u);
}

std::vector<SizeCase> AllSizes() {
  std::vector<SizeCase> cases;
  for (const char* camera : {"L1", "S1", "S2"}) {
    cases.push_back({camera, "VGA", 640, 480});
    cases.push_back({camera, "QVGA", 320, 240});
    cases.push_back({camera, "1/16", 160, 120});
    cases.push_back({camera, "CIF", 352, 288});
    cases.push_back({camera, "QCIF", 176, 144});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllCameras, LumocapSizes, testing::ValuesIn(AllSizes()), SizeName);

struct DarkCase {
  const char* camera;
  const char* shutterMin;
};

class LumocapDarkStart : public testing::TestWithParam<DarkCase> {};

// The dark start as a user sets it up with lumoreg: the stored shutter at the profile's minimum.
// And single-thread mode: lumocap asks as fast as it can, and with the reader thread a request
// that finds no new frame gets the last one again, on which the exposure takes another step.
TEST_P(LumocapDarkStart, SettlesOnAPictureNeitherBlackNorWhite) {
  ScopedLumoHome home;
  for (const auto& [key, value, data] :
       {std::tuple{"HKCU\\SOFTWARE\\Orvik\\Lumo", "Shutter", GetParam().shutterMin},
        std::tuple{"HKCU\\SOFTWARE\\Orvik\\Lumo\\USB", "TransMode", "0"}}) {
    const ProgramRun set = RunProgram("lumoreg", {"set", key, value, std::string("dword:") + data});
    ASSERT_EQ(set.status, 0) << set.err;
  }
  const ProgramRun run = Lumocap({"--camera", GetParam().camera, "--frames", "60", "--pace", "fast",
                                  "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run);
  EXPECT_EQ(Text(summary, "settled"), "true") << run.out;
  EXPECT_GT(Number(summary, "brightness"), 40.0);
  EXPECT_LT(Number(summary, "brightness"), 220.0);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, LumocapDarkStart,
                         testing::Values(DarkCase{"L1", "10"}, DarkCase{"S1", "1"},
                                         DarkCase{"S2", "1"}),
                         [](const testing::TestParamInfo<DarkCase>& info) {
                           return std::string(info.param.camera);
                         });

// Without --pace the simulated bus runs at its real pace. The S1 sends its 325 x 242 window in
// 103 packets of 768 bytes, one packet a millisecond; in single-thread mode each request waits
// for its own frame, so three frames take well over 0.3 s where a bus delivering at once needs a
// few milliseconds.
TEST(Lumocap, RunsAtTheCamerasRealPaceUnlessToldOtherwise) {
  ScopedLumoHome home;
  const ScopedEnv pace("LUMO_USB_PACE", nullptr);
  StoreNumber("TransMode", 0, "USB");
  const ProgramRun run =
      Lumocap({"--camera", "S1", "--size", "QVGA", "--frames", "3", "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Number(Summary(run), "seconds"), 0.3) << run.out;
}

// File names are UTF-8 and reach the JSON as the characters they are.
TEST(Lumocap, ReportsSavedFilesUnderTheirOwnNames) {
  ScopedLumoHome home;
  const TempDir work;
  const fs::path out = work.path() / "Bilder \u00e9t\u00e9";
  const ProgramRun run =
      Lumocap({"--frames", "1", "--pace", "fast", "--out", out.string(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run);
  const JsonValue* saved = summary.Member("saved");
  ASSERT_TRUE(saved != nullptr && saved->items.size() == 1) << run.out;
  EXPECT_EQ(saved->items[0].text, (out / "frame-0001.png").string());
  EXPECT_TRUE(fs::exists(saved->items[0].text));
}

TEST(Lumocap, WritesGreyBitmapsWithTheirPaletteAndPngsOfTheSamePicture) {
  ScopedLumoHome home;
  const TempDir out;
  const ProgramRun run = Lumocap({"--size", "QCIF", "--bits", "8", "--frames", "3", "--pace",
                                  "fast", "--format", "both", "--out", out.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* stem : {"frame-0001", "frame-0002", "frame-0003"}) {
    const std::string bmp = ReadAll(out.path() / (std::string(stem) + ".bmp"));
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + 176u * 144u) << stem;
    EXPECT_EQ(Little32(bmp, 10), 1078u);
    EXPECT_EQ(Little32(bmp, 54 + 4 * 200), 0x00C8C8C8u) << "palette entry 200 is not grey";
    const std::string png = ReadAll(out.path() / (std::string(stem) + ".png"));
    ASSERT_GT(png.size(), 33u) << stem;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(Big32(png, 16), 176u);
    EXPECT_EQ(Big32(png, 20), 144u);
    EXPECT_EQ(DecodePng(png, 1), BmpPixelsTopDown(bmp, 1)) << stem << ": not the same picture";
  }
  EXPECT_EQ(FilesIn(out.path()).size(), 6u) << "temporary files left behind";
}

TEST(Lumocap, WritesTheSameColourPictureAsPngAndBmp) {
  ScopedLumoHome home;
  const TempDir out;
  const ProgramRun run =
      Lumocap({"--camera", "S1", "--size", "CIF", "--bits", "24", "--frames", "2", "--pace", "fast",
               "--save", "last", "--format", "both", "--out", out.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bmp = ReadAll(out.path() / "frame-0002.bmp");
  ASSERT_EQ(bmp.size(), 54u + 352u * 3 * 288);
  const std::vector<uint8_t> rgb = DecodePng(ReadAll(out.path() / "frame-0002.png"), 3);
  ASSERT_EQ(rgb, BmpPixelsTopDown(bmp, 3)) << "not the same picture";
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  const char* bus;  // LUMO_USB for the run
  int status;
  const char* message;
};

class LumocapFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(LumocapFailures, SayWhyInOneLineAndLeaveNothingBehind) {
  ScopedLumoHome home;
  const TempDir work;
  const fs::path out = work.path() / "pictures";
  // A file where a folder would have to be.
  std::ofstream(work.path() / "file") << "x";
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg == "OUT") arg = out.string();
    if (arg == "BLOCKED") arg = (work.path() / "file" / "pictures").string();
  }
  const ScopedEnv bus("LUMO_USB", GetParam().bus);
  const ProgramRun run = Lumocap(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_FALSE(fs::exists(out)) << "the output folder was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LumocapFailures,
    testing::Values(
        FailureCase{"NoCamera", {"--frames", "2", "--out", "OUT"}, "none", 1, "no camera"},
        FailureCase{"SizeNotOffered",
                    {"--camera", "S1", "--size", "200x100", "--frames", "2", "--out", "OUT"},
                    nullptr,
                    1,
                    "does not offer 200 x 100"},
        FailureCase{"UnwritableFolder",
                    {"--camera", "L1", "--frames", "2", "--out", "BLOCKED"},
                    nullptr,
                    1,
                    "cannot create folder"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Ctrl-C ends the run after the frame in progress: the camera is closed (so the exposure is
// stored), every picture taken is whole, and the report says the run was cut short.
TEST(Lumocap, AnInterruptEndsTheRunCleanly) {
  ScopedLumoHome home;
  const TempDir out;
  constexpr int kAsked = 100000;
  const ProgramRun run = Lumocap(
      {"--frames", std::to_string(kAsked), "--pace", "fast", "--format", "bmp", "--out", out.str(),
       "--json"},
      [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (FilesIn(out.path()).size() < 3 && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGINT);
      });
  EXPECT_EQ(run.status, 130) << run.err;
  const JsonValue summary = Summary(run);
  EXPECT_EQ(Text(summary, "interrupted"), "true");
  const double frames = Number(summary, "frames");
  EXPECT_GE(frames, 3);
  EXPECT_LT(frames, kAsked);
  EXPECT_EQ(Text(summary, "shutter"), std::to_string(StoredNumber("Shutter").value_or(0)))
      << "the camera was not closed";
  const std::vector<fs::path> files = FilesIn(out.path());
  EXPECT_EQ(double(files.size()), frames) << "a picture is missing or a temporary file is left";
  // The stored format: 320 x 240 at 16 bits.
  constexpr uintmax_t kBmpSize = 54 + 320 * 2 * 240;
  for (const fs::path& file : files) {
    EXPECT_EQ(file.extension(), ".bmp") << file;
    EXPECT_EQ(fs::file_size(file), kBmpSize) << file;
  }
}

TEST(Lumocap, RejectsBadArgumentsBeforeTouchingTheCamera) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bits", "12"},
                                             {"--size", "XGA"},
                                             {"--frames", "0"},
                                             {"--camera"},
                                             {"--json=yes"},
                                             {"--colour", "red"},
                                             {"frames"}}) {
    const ProgramRun run = Lumocap(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err.rfind("lumocap: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
}  // namespace lumo::test
