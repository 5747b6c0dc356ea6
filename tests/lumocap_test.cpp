// lumocap as a user runs it: the files it leaves, what it reports, and how it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/capture_harness.h"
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

// Runs lumocap with `args`, in this process's environment.
ProgramRun Lumocap(const std::vector<std::string>& args) {
  const TempDir capture;
  const std::string program = (StageDir() / "bin" / "lumocap").string();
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
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

// A number or word of the JSON object lumocap printed.
std::string JsonValue(const std::string& json, const std::string& key) {
  std::smatch match;
  const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|[-0-9.]+|true|false)");
  return std::regex_search(json, match, pattern) ? match[1].str() : std::string();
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
  EXPECT_EQ(JsonValue(run.out, "width"), std::to_string(c.width));
  EXPECT_EQ(JsonValue(run.out, "height"), std::to_string(c.height));
  EXPECT_EQ(JsonValue(run.out, "bits"), "24");
  EXPECT_EQ(JsonValue(run.out, "frames"), "20");
  for (const char* key : {"fps", "shutter", "gain", "settled", "brightness", "camera", "profile"}) {
    EXPECT_FALSE(JsonValue(run.out, key).empty()) << "no " << key << " in " << run.out;
  }
  EXPECT_EQ(JsonValue(run.out, "camera"), std::string("\"sim:") + c.camera + "\"");
  EXPECT_EQ(JsonValue(run.out, "shutter"), std::to_string(StoredNumber("Shutter").value_or(0)));
  EXPECT_EQ(JsonValue(run.out, "gain"), std::to_string(StoredNumber("Gain").value_or(0)));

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

TEST_P(LumocapDarkStart, SettlesOnAPictureNeitherBlackNorWhite) {
  ScopedLumoHome home;
  StoreNumber("Shutter", std::stoul(GetParam().shutterMin));
  // Every request reads its own frame; lumocap asks as fast as it can, and the reader thread
  // would hand some frames over twice.
  StoreNumber("TransMode", 0, "USB");
  const ProgramRun run = Lumocap({"--camera", GetParam().camera, "--frames", "60", "--pace", "fast",
                                  "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "settled"), "true") << run.out;
  const double brightness = std::stod(JsonValue(run.out, "brightness"));
  EXPECT_GT(brightness, 40.0);
  EXPECT_LT(brightness, 220.0);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, LumocapDarkStart,
                         testing::Values(DarkCase{"L1", "10"}, DarkCase{"S1", "1"},
                                         DarkCase{"S2", "1"}),
                         [](const testing::TestParamInfo<DarkCase>& info) {
                           return std::string(info.param.camera);
                         });

TEST(Lumocap, WritesGreyBitmapsWithTheirPaletteAndPngsOfTheSameSize) {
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
  }
  EXPECT_EQ(FilesIn(out.path()).size(), 6u) << "temporary files left behind";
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
  EXPECT_TRUE(FilesIn(out).empty());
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
    EXPECT_NE(run.err.find("lumocap: "), std::string::npos) << args[0];
  }
}

}  // namespace
}  // namespace lumo::test
