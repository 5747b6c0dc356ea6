// Every option of lumocap as a user gives it: the exit status, what it says, the files it
// leaves; and the ways a run's output can fail to be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/capture_harness.h"
#include "tests/lumocap_run.h"
#include "tests/support/ended_process.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // OUT/ starts a name in the run's output folder
  int status;
  const char* out;                 // a part of standard output; null: nothing at all
  const char* err;                 // a part of standard error; null: nothing at all
  std::vector<std::string> files;  // in the output folder afterwards
};

std::vector<std::string> InFolder(std::vector<std::string> args, const fs::path& folder) {
  for (std::string& arg : args) {
    if (arg == "OUT") arg = folder.string();
    if (arg.rfind("OUT/", 0) == 0) arg = (folder / arg.substr(4)).string();
  }
  return args;
}

// Drops the folder, which differs from run to run, and keeps the order given, since the result is
// compared with the table element by element.
std::vector<std::string> Names(const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const fs::path& file : files) names.push_back(file.filename().string());
  return names;
}

// A null part demands that nothing was written. Any other part need only occur somewhere in the
// text, so an empty one would accept whatever was said.
void ExpectText(const std::string& text, const char* part, const char* what) {
  if (part == nullptr) {
    EXPECT_EQ(text, "") << what;
  } else {
    EXPECT_NE(text.find(part), std::string::npos) << what << ": " << text;
  }
}

class LumocapOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(LumocapOptions, ExitSayAndSaveAsDocumented) {
  const OptionCase& c = GetParam();
  ScopedLumoHome home;
  const TempDir work;
  // Named but not made here, so a case that saves pictures starts without its folder.
  const fs::path out = work.path() / "out";
  const ProgramRun run = Lumocap(InFolder(c.args, out));
  EXPECT_EQ(run.status, c.status) << run.err;
  ExpectText(run.out, c.out, "standard output");
  ExpectText(run.err, c.err, "standard error");
  // The whole list must match, so an extra file in the folder fails the case just as a missing
  // picture does.
  EXPECT_EQ(Names(FilesIn(out)), c.files);
  // Status 2 marks a refused command line, and its message is held to exactly one line that starts
  // with the program's name.
  if (c.status == 2) {
    EXPECT_EQ(run.err.rfind("lumocap: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// A quick camera at the quick pace, unless a case says otherwise.
std::vector<std::string> S1(std::initializer_list<std::string> args) {
  // The defaults come first so that a case can override them: UnknownCameraNumber gives --camera a
  // second time, and the error it expects is about 7, not S1.
  std::vector<std::string> all = {"--camera", "S1", "--pace", "fast", "--out", "OUT"};
  all.insert(all.end(), args);
  return all;
}

// The status separates two kinds of refusal: 2 for a command line that is wrong whatever camera is
// plugged, such as --gamma 2.0, and 1 for a value this camera turns down, such as shutter 5000 on
// S1, whose range ends at 807. File names follow the printf pattern given: a%%-%2d.png gives "a%-
// 1.png", the number padded with a blank to two places. NoWarmUp and FewFramesAreUnknown run the
// same command line, since a case can look for only one part of each stream.
const OptionCase kOptionCases[] = {
    {"ShortHelp", {"-h"}, 0, "Usage: lumocap [OPTION]...", nullptr, {}},
    {"LongHelp", {"--help"}, 0, "--list-cameras", nullptr, {}},
    {"Version", {"--version"}, 0, "lumocap (Lumo camera host software) ", nullptr, {}},
    {"Quiet", S1({"-q", "-n", "2"}), 0, nullptr, nullptr, {"frame-0001.png", "frame-0002.png"}},
    {"Verbose",
     S1({"-v", "-n", "2"}),
     0,
     "frames      2",
     "frame 2: shutter",
     {"frame-0001.png", "frame-0002.png"}},
    {"SizeAndOutputShort",
     {"--camera", "S1", "--pace", "fast", "-n", "1", "-s", "QCIF", "-o", "OUT/shot-%03d.bmp",
      "--json"},
     0,
     "\"width\":176",
     "",
     {"shot-001.bmp"}},
    {"Resolution",
     S1({"-r", "CIF", "-n", "1", "--json"}),
     0,
     "\"width\":352",
     "",
     {"frame-0001.png"}},
    {"NamePattern",
     {"--camera", "S1", "--pace", "fast", "-n", "2", "-o", "OUT/a%%-%2d.png"},
     0,
     "saved",
     "",
     {"a%- 1.png", "a%- 2.png"}},
    {"JpegByExtension",
     {"--camera", "S1", "--pace", "fast", "-n", "1", "-o", "OUT/pic.jpg"},
     0,
     "pic.jpg",
     "",
     {"pic.jpg"}},
    {"JpegByFormat",
     S1({"-n", "1", "--format", "jpeg", "--jpeg-quality", "50"}),
     0,
     "",
     "",
     {"frame-0001.jpg"}},
    {"BothFormats",
     S1({"-n", "1", "--format", "both"}),
     0,
     "",
     "",
     {"frame-0001.bmp", "frame-0001.png"}},
    {"SizeNotOffered",
     S1({"-n", "1", "--size", "200x100"}),
     1,
     nullptr,
     "it offers 640x480, 320x240, 160x120, 352x288 and 176x144 at 8, 16 or 24 bits",
     {}},
    {"NameWithoutNumber", {"-n", "2", "-o", "OUT/x.png"}, 2, nullptr, "no %d", {}},
    {"NameWithOtherField", {"-n", "1", "-o", "OUT/%s.png"}, 2, nullptr, "not %s", {}},
    {"NumberInFolder", {"-n", "1", "-o", "OUT/%d/x.png"}, 2, nullptr, "folder", {}},
    {"ExtensionAgainstFormat",
     {"-n", "1", "-o", "OUT/x.png", "--format", "bmp"},
     2,
     nullptr,
     "disagree",
     {}},
    {"StandardOutputTakesOnePicture",
     {"-o", "-", "--save", "all", "-n", "2"},
     2,
     nullptr,
     "one picture",
     {}},
    {"StandardOutputAndFolder", {"-o", "-", "--out", "OUT"}, 2, nullptr, "--out", {}},
    {"ManualExposure",
     {"--camera", "L1", "--pace", "fast", "--shutter", "300", "--gain", "2000", "-n", "3", "--save",
      "none", "--json"},
     0,
     "\"shutter\":300,\"gain\":2000,\"settled\":false,\"exposureState\":\"manual\"",
     "",
     {}},
    {"ShutterOutsideRange",
     S1({"--shutter", "5000"}),
     1,
     nullptr,
     "shutter 5000 is outside 1 to 807",
     {}},
    {"FixedGain", S1({"--gain", "700"}), 1, nullptr, "gain is fixed at 600", {}},
    {"TargetAndManual",
     {"--brightness", "100", "--shutter", "300"},
     2,
     nullptr,
     "exclude each other",
     {}},
    {"TargetOutsideRange",
     {"--brightness", "300"},
     2,
     nullptr,
     "brightness 300 is outside 0 to 255",
     {}},
    {"Target",
     S1({"--brightness", "110", "-n", "1", "--json"}),
     0,
     "\"exposureState\":\"settled\"",
     "",
     {"frame-0001.png"}},
    {"ManualBalance",
     S1({"--awb", "manual", "--red", "50", "--green", "-20", "--blue", "10", "-n", "1"}),
     0,
     "",
     "",
     {"frame-0001.png"}},
    {"ColoursWithAutomaticBalance",
     {"--awb", "auto", "--red", "20"},
     2,
     nullptr,
     "manual white balance",
     {}},
    {"ColourOutsideRange", {"--blue", "150"}, 2, nullptr, "'150' for --blue", {}},
    {"BadWhiteBalance", {"--awb", "daylight"}, 2, nullptr, "auto or manual", {}},
    {"Gamma", S1({"--gamma", "2.2", "-n", "1"}), 0, "", "", {"frame-0001.png"}},
    {"GammaNotOffered", {"--gamma", "2.0"}, 2, nullptr, "not one of 1.0, 1.4, 1.8 and 2.2", {}},
    {"Sharpness", S1({"--sharpness", "hard", "-n", "1"}), 0, "", "", {"frame-0001.png"}},
    {"SharpnessUnknown", {"--sharpness", "max"}, 2, nullptr, "soft, standard or hard", {}},
    {"QualityIsNotJpegs", {"--quality", "85"}, 2, nullptr, "--jpeg-quality", {}},
    {"JpegQualityOutsideRange", {"--jpeg-quality", "0"}, 2, nullptr, "1 to 100", {}},
    {"NoWarmUp",
     S1({"--skip", "0", "-n", "3", "--save", "none", "--json"}),
     0,
     "\"skipped\":0,\"frames\":3,",
     "",
     {}},
    {"FewFramesAreUnknown",
     S1({"--skip", "0", "-n", "3", "--save", "none", "--json"}),
     0,
     "\"exposureState\":\"unknown\"",
     "",
     {}},
    {"NoSettleTime",
     S1({"--settle-timeout", "0", "-n", "1", "--save", "none", "--json"}),
     0,
     "\"skipped\":0",
     "",
     {}},
    {"NegativeSettleTime", {"--settle-timeout", "-1"}, 2, nullptr, "seconds", {}},
    {"UnknownCameraNumber", S1({"--camera", "7"}), 1, nullptr, "no camera 7", {}},
    {"UnknownModel", {"--camera", "X9"}, 2, nullptr, "L1, S1, S2", {}},
    {"UnknownLongOption",
     {"--colour", "red"},
     2,
     nullptr,
     "unknown or ambiguous option --colour",
     {}},
    {"AmbiguousOption", {"--s", "CIF"}, 2, nullptr, "ambiguous option --s", {}},
    {"UnknownShortOption", {"-x"}, 2, nullptr, "unknown option -x", {}},
    {"MissingValue", {"-n"}, 2, nullptr, "--frames needs a value", {}},
    {"ValueForAFlag", {"--quiet=yes"}, 2, nullptr, "--quiet takes no value", {}},
    {"ListFormats", {"--camera", "S1", "--list-formats"}, 0, "352x288  CIF", nullptr, {}},
    {"ListCameras",
     {"--camera", "S1", "--list-cameras"},
     0,
     "camera 0: LUMO-S1, profile LUMO-S1 [320x240]",
     nullptr,
     {}},
};

INSTANTIATE_TEST_SUITE_P(EveryOption, LumocapOptions, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                           // gtest wants these names unique and made of letters, digits and
                           // underscores, so a new case needs a name of its own without spaces or
                           // dashes.
                           return std::string(info.param.name);
                         });

TEST(LumocapOutput, NoClobberKeepsAnExistingPicture) {
  ScopedLumoHome home;
  const TempDir out;
  // The unnamed stream closes at the end of the statement, so the text is in the file before
  // lumocap starts.
  std::ofstream(out.path() / "frame-0001.png") << "mine";
  const ProgramRun kept =
      Lumocap({"--camera", "S1", "--pace", "fast", "-n", "1", "--no-clobber", "--out", out.str()});
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("frame-0001.png exists and is not replaced"), std::string::npos)
      << kept.err;
  // The refused run must leave the old contents alone and put no second file beside them.
  EXPECT_EQ(ReadAll(out.path() / "frame-0001.png"), "mine");
  EXPECT_EQ(FilesIn(out.path()).size(), 1u);

  // The same command without --no-clobber replaces the file, which shows that the refusal above
  // came from the option.
  const ProgramRun replaced =
      Lumocap({"--camera", "S1", "--pace", "fast", "-n", "1", "--out", out.str()});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  // A PNG file starts with the byte 0x89 and then the letters PNG, so the three characters from
  // the second on are compared.
  EXPECT_EQ(ReadAll(out.path() / "frame-0001.png").substr(1, 3), "PNG");
}

// The picture alone goes to standard output; the summary goes beside it.
TEST(LumocapOutput, APictureOnStandardOutput) {
  ScopedLumoHome home;
  const ProgramRun run =
      Lumocap({"--camera", "S1", "--pace", "fast", "-n", "1", "-o", "-", "-q", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Three bytes for each pixel of a 320x240 picture, 230400 in all.
  EXPECT_EQ(DecodePng(run.out, 3).size(), 320u * 240 * 3);
  // Standard output holds the picture, so the JSON summary is read from standard error, where it
  // appears even under -q.
  const JsonValue summary = Summary(run.err);
  const JsonValue* saved = summary.Member("saved");
  ASSERT_TRUE(saved != nullptr && saved->items.size() == 1) << run.err;
  EXPECT_EQ(saved->items[0].text, "-");
}

TEST(LumocapOutput, JpegFilesAreWholeJpegs) {
  ScopedLumoHome home;
  const TempDir out;
  // Both depths are saved as JPEG, which is chosen here by the .jpeg ending alone.
  for (const char* bits : {"8", "24"}) {
    const fs::path picture = out.path() / (std::string("grey-or-colour-") + bits + ".jpeg");
    const ProgramRun run = Lumocap(
        {"--camera", "S1", "--pace", "fast", "-n", "1", "--bits", bits, "-o", picture.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string jpeg = ReadAll(picture);
    // Fatal, because the check of the last two bytes subtracts from the size, which would wrap on
    // an empty file.
    ASSERT_GT(jpeg.size(), 1000u);
    // A JPEG file opens with the start marker FF D8 and the FF of the next marker, and closes with
    // FF D9. A file cut short lacks the closing marker.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  }
}

// A full disk on standard output is an error, whatever was written there.
TEST(LumocapOutput, AWriteErrorOnStandardOutputFails) {
  ScopedLumoHome home;
  RunSetup full;
  // On Linux /dev/full can be opened, but each write to it fails as if the disk had no room.
  full.stdoutPath = "/dev/full";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The help text, the summary and the picture are the three things sent to standard output here;
  // a picture that cannot be written has a message of its own.
  const Case cases[] = {
      {{"--help"}, "write error on standard output"},
      {{"--camera", "S1", "--pace", "fast", "-n", "1", "--save", "none"},
       "write error on standard output"},
      {{"--camera", "S1", "--pace", "fast", "-n", "1", "-o", "-"},
       "cannot write the picture to standard output"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Lumocap(c.args, full);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// The controller does not report that it could not store the exposure; lumocap does.
TEST(LumocapOutput, SettingsThatCannotBeSavedAreReported) {
  const TempDir work;
  std::ofstream(work.path() / "file") << "in the way";
  // No folder can be made beneath a regular file, so storing the settings fails whatever rights
  // the user has, even for root.
  const ScopedEnv home("LUMO_HOME", (work.path() / "file" / "lumo").c_str());
  const fs::path out = work.path() / "out";
  const ProgramRun run =
      Lumocap({"--camera", "S1", "--pace", "fast", "-n", "1", "--out", out.string(), "--json"});
  // The lost settings alone make the run fail: the summary still counts one frame and the picture
  // is still in the folder.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the settings were not saved"), std::string::npos) << run.err;
  EXPECT_EQ(Text(Summary(run.out), "frames"), "1");
  EXPECT_EQ(FilesIn(out).size(), 1u) << "the picture was taken all the same";
}

// A run killed while saving leaves its temporary file; the next run into the folder removes
// those of processes that are gone, and nothing else.
TEST(LumocapOutput, TemporariesOfKilledRunsGo) {
  ScopedLumoHome home;
  const TempDir out;
  // The cleaning goes by the process number in the name, so the test needs the number of a process
  // that has ended and that of one surely running, which is its own.
  const std::string dead = std::to_string(EndedProcessId());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> gone = {".frame-0007.png." + dead + ".tmp",
                                         ".probe." + dead + ".tmp"};
  // Each is kept for a different reason: the first belongs to a live process, the second is not
  // named like a picture or a probe, and the third lacks the leading dot and the .tmp ending.
  const std::vector<std::string> stay = {".frame-0007.png." + alive + ".tmp",
                                         ".notes.txt." + dead + ".tmp", "frame-0007.png." + dead};
  for (const auto* names : {&gone, &stay}) {
    for (const std::string& name : *names) std::ofstream(out.path() / name) << "x";
  }
  // An ordinary run into the folder does the cleaning, and it must succeed before its effect is
  // judged.
  const ProgramRun run = Lumocap(
      {"--camera", "S1", "--pace", "fast", "-n", "1", "--save", "last", "--out", out.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(out.path() / name)) << name;
  for (const std::string& name : stay) EXPECT_TRUE(fs::exists(out.path() / name)) << name;
}

}  // namespace
}  // namespace lumo::test
