// lumocap as a user runs it: the files it leaves, what it reports, and how it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <tuple>

#include "tests/capture_harness.h"
#include "tests/lumocap_run.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

struct SizeCase {
  const char* camera;
  const char* size;
  int width;
  int height;
};

std::string SizeName(const testing::TestParamInfo<SizeCase>& info) {
  std::string size = info.param.size;
  // Test names may not contain a slash, so "1/16" on the L1 becomes L1_1_16.
  std::replace(size.begin(), size.end(), '/', '_');
  return std::string(info.param.camera) + "_" + size;
}

class LumocapSizes : public testing::TestWithParam<SizeCase> {};

// Takes twenty frames but keeps the last, then checks the report against the requested size and
// the stored exposure, and the file against the BMP header layout.
TEST_P(LumocapSizes, SavesTheLastFrameAsTheBitmapItReceived) {
  ScopedLumoHome home;
  const TempDir out;
  const SizeCase& c = GetParam();
  const ProgramRun run =
      Lumocap({"--camera", c.camera, "--size", c.size, "--bits", "24", "--frames", "20", "--pace",
               "fast", "--save", "last", "--format", "bmp", "--out", out.str(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run.out);
  // Compared as text, so the digits must be printed exactly: 640, not 640.0.
  EXPECT_EQ(Text(summary, "width"), std::to_string(c.width));
  EXPECT_EQ(Text(summary, "height"), std::to_string(c.height));
  EXPECT_EQ(Text(summary, "bits"), "24");
  EXPECT_EQ(Text(summary, "frames"), "20");
  EXPECT_EQ(Text(summary, "camera"), std::string("sim:") + c.camera);
  // The report must agree with what the run left in the store. A value missing there is compared
  // as 0.
  EXPECT_EQ(Text(summary, "shutter"), std::to_string(StoredNumber("Shutter").value_or(0)));
  EXPECT_EQ(Text(summary, "gain"), std::to_string(StoredNumber("Gain").value_or(0)));

  const std::vector<fs::path> files = FilesIn(out.path());
  // Stops the test here unless there is exactly one file, since files[0] is read next.
  ASSERT_EQ(files.size(), 1u);
  // The number in the name is the frame's place in the run, not a count of saved files.
  EXPECT_EQ(files[0].filename(), "frame-0020.bmp");
  const std::string bmp = ReadAll(files[0]);
  const uint32_t stride = (uint32_t(c.width) * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header. At 160 x 120 a row takes 480
  // bytes, so the file has 54 + 57600 = 57654. This check also guarantees that the header reads
  // below stay inside the string.
  ASSERT_EQ(bmp.size(), 54u + stride * c.height);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Little32(bmp, 2), bmp.size());
  EXPECT_EQ(Little32(bmp, 10), 54u);
  EXPECT_EQ(Little32(bmp, 14), 40u);
  EXPECT_EQ(Little32(bmp, 18), uint32_t(c.width));
  EXPECT_EQ(Little32(bmp, 22), uint32_t(c.height));
  // The bit count is a 16-bit field at 28; the mask drops the two bytes of the next field that
  // Little32 reads along with it.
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
  // Kept as text because it is appended to "dword:" for lumoreg.
  const char* shutterMin;
};

class LumocapDarkStart : public testing::TestWithParam<DarkCase> {};

// The dark start as a user sets it up with lumoreg: the stored shutter at the profile's minimum.
// And single-thread mode: lumocap asks as fast as it can, and with the reader thread a request
// that finds no new frame gets the last one again, on which the exposure takes another step.
TEST_P(LumocapDarkStart, SettlesOnAPictureNeitherBlackNorWhite) {
  ScopedLumoHome home;
  // Both values must be stored before lumocap starts; a failed lumoreg ends the test, as the run
  // would then not begin from the dark.
  for (const auto& [key, value, data] :
       {std::tuple{"HKCU\\SOFTWARE\\Orvik\\Lumo", "Shutter", GetParam().shutterMin},
        std::tuple{"HKCU\\SOFTWARE\\Orvik\\Lumo\\USB", "TransMode", "0"}}) {
    const ProgramRun set = RunProgram("lumoreg", {"set", key, value, std::string("dword:") + data});
    ASSERT_EQ(set.status, 0) << set.err;
  }
  const ProgramRun run = Lumocap({"--camera", GetParam().camera, "--frames", "60", "--pace", "fast",
                                  "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run.out);
  EXPECT_EQ(Text(summary, "settled"), "true") << run.out;
  // The bounds also catch a missing member, for which Number gives -1.
  EXPECT_GT(Number(summary, "brightness"), 40.0);
  EXPECT_LT(Number(summary, "brightness"), 220.0);
}

INSTANTIATE_TEST_SUITE_P(AllCameras, LumocapDarkStart,
                         testing::Values(DarkCase{"L1", "10"}, DarkCase{"S1", "1"},
                                         DarkCase{"S2", "1"}),
                         [](const testing::TestParamInfo<DarkCase>& info) {
                           // Test names must be unique, so the camera alone is enough only while
                           // each camera has one case.
                           return std::string(info.param.camera);
                         });

// Without --pace the simulated bus runs at its real pace. The S1 sends its 325 x 242 window in
// 103 packets of 768 bytes, one packet a millisecond; in single-thread mode each request waits
// for its own frame, so three frames take well over 0.3 s where a bus delivering at once needs a
// few milliseconds.
TEST(Lumocap, RunsAtTheCamerasRealPaceUnlessToldOtherwise) {
  ScopedLumoHome home;
  // RunProgram passes this process's environment on, so a LUMO_USB_PACE set outside the test would
  // reach lumocap; null stands for no setting.
  const ScopedEnv pace("LUMO_USB_PACE", nullptr);
  StoreNumber("TransMode", 0, "USB");
  const ProgramRun run =
      Lumocap({"--camera", "S1", "--size", "QVGA", "--frames", "3", "--save", "none", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 325 x 242 is 78650 bytes, or 103 packets of 768 with the last one part full. Three such frames
  // at a packet a millisecond come to 0.309 s.
  EXPECT_GT(Number(Summary(run.out), "seconds"), 0.3) << run.out;
}

// File names are UTF-8 and reach the JSON as the characters they are.
TEST(Lumocap, ReportsSavedFilesUnderTheirOwnNames) {
  ScopedLumoHome home;
  const TempDir work;
  // The name holds a space as well as accented letters. No shell is involved, so it arrives as one
  // argument.
  const fs::path out = work.path() / "Bilder \u00e9t\u00e9";
  const ProgramRun run =
      Lumocap({"--frames", "1", "--pace", "fast", "--out", out.string(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonValue summary = Summary(run.out);
  const JsonValue* saved = summary.Member("saved");
  // Checked with ASSERT because items[0] is read below.
  ASSERT_TRUE(saved != nullptr && saved->items.size() == 1) << run.out;
  EXPECT_EQ(saved->items[0].text, (out / "frame-0001.png").string());
  // Opens the path as reported, so a name altered on its way into the JSON would not be found.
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
    // Headers of 14 and 40 bytes, 256 palette entries of 4 bytes, then the pixels: 1078 + 25344 =
    // 26422. A width of 176 needs no row padding.
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + 176u * 144u) << stem;
    EXPECT_EQ(Little32(bmp, 10), 1078u);
    // Entry 200 starts at 54 + 800 and 200 is 0xC8, so its three colour bytes must all be C8.
    // BmpPixelsTopDown relies on this grey palette when it takes indexes for grey values.
    EXPECT_EQ(Little32(bmp, 54 + 4 * 200), 0x00C8C8C8u) << "palette entry 200 is not grey";
    const std::string png = ReadAll(out.path() / (std::string(stem) + ".png"));
    // The 8-byte signature and the 25-byte IHDR chunk make 33, so the reads at 16 and 20 are
    // within the string.
    ASSERT_GT(png.size(), 33u) << stem;
    // The first signature byte is not a letter; "PNG" begins at the second.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(Big32(png, 16), 176u);
    EXPECT_EQ(Big32(png, 20), 144u);
    // Both decoders deliver the top line first. A PNG that fails to decode comes back empty and so
    // differs from the bitmap's 25344 pixels.
    EXPECT_EQ(DecodePng(png, 1), BmpPixelsTopDown(bmp, 1)) << stem << ": not the same picture";
  }
  // Three frames in two formats make six; FilesIn lists whatever is in the folder, so a leftover
  // would raise the count.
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
  // 352 x 3 = 1056 is already a multiple of four, so the rows carry no padding.
  ASSERT_EQ(bmp.size(), 54u + 352u * 3 * 288);
  const std::vector<uint8_t> rgb = DecodePng(ReadAll(out.path() / "frame-0002.png"), 3);
  ASSERT_EQ(rgb, BmpPixelsTopDown(bmp, 3)) << "not the same picture";
}

// The cases are built before a test has its temporary folder, so args hold the placeholders OUT
// and BLOCKED, which the test replaces with real paths.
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
  // Named but not created here, so finding it after the run means that lumocap made it.
  const fs::path out = work.path() / "pictures";
  // A file where a folder would have to be.
  std::ofstream(work.path() / "file") << "x";
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg == "OUT") arg = out.string();
    // The path runs through a regular file, so creating the folder fails whatever the user's
    // permissions, even for root.
    if (arg == "BLOCKED") arg = (work.path() / "file" / "pictures").string();
  }
  const ScopedEnv bus("LUMO_USB", GetParam().bus);
  const ProgramRun run = Lumocap(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // Exactly one newline means one complete line of explanation.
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

// RunProgram reports -1 for a child killed by a signal, so 130 (128 + 2) or 143 (128 + 15) appears
// only if lumocap catches the signal and exits by itself.
struct SignalCase {
  int signal;
  int status;  // 128 and the signal's number, as a shell reports it
};

class LumocapSignals : public testing::TestWithParam<SignalCase> {};

// Ctrl-C or a termination ends the run after the frame in progress: the camera is closed (so the
// exposure is stored), every picture taken is whole, and the report says the run was cut short.
TEST_P(LumocapSignals, EndTheRunCleanly) {
  ScopedLumoHome home;
  const TempDir out;
  // Large enough that the run should still be going when the signal arrives.
  constexpr int kAsked = 100000;
  RunSetup setup;
  // RunProgram calls this between starting lumocap and waiting for it, so the references captured
  // here are still valid.
  setup.whileRunning = [&](pid_t pid) {
    // The deadline keeps a lumocap that writes no pictures from hanging the test: the signal is
    // sent anyway and the checks below fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FilesIn(out.path()).size() < 3 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child has not been waited for yet, so the pid cannot have passed to another process.
    kill(pid, GetParam().signal);
  };
  const ProgramRun run = Lumocap({"--frames", std::to_string(kAsked), "--pace", "fast", "--format",
                                  "bmp", "--out", out.str(), "--json"},
                                 setup);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  const JsonValue summary = Summary(run.out);
  EXPECT_EQ(Text(summary, "interrupted"), "true");
  const double frames = Number(summary, "frames");
  EXPECT_GE(frames, 3);
  // Shows that the signal, not the requested count, ended the run.
  EXPECT_LT(frames, kAsked);
  EXPECT_EQ(Text(summary, "shutter"), std::to_string(StoredNumber("Shutter").value_or(0)))
      << "the camera was not closed";
  const std::vector<fs::path> files = FilesIn(out.path());
  // Each reported frame must have its file. Too few means a lost picture, too many an entry that
  // does not belong.
  EXPECT_EQ(double(files.size()), frames) << "a picture is missing or a temporary file is left";
  // The stored format: 320 x 240 at 16 bits.
  constexpr uintmax_t kBmpSize = 54 + 320 * 2 * 240;
  for (const fs::path& file : files) {
    EXPECT_EQ(file.extension(), ".bmp") << file;
    // A complete picture is 54 + 640 x 240 = 153654 bytes; one cut off while being written would
    // be shorter.
    EXPECT_EQ(fs::file_size(file), kBmpSize) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, LumocapSignals,
                         testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.signal == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// Covers values that are not accepted, an option without its value, a value on a plain switch, an
// unknown option and a stray word. Status 2 sets these apart from the failures during a run, which
// exit with 1.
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
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(run.err.rfind("lumocap: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
}  // namespace lumo::test
