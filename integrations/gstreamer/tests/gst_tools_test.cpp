// The plugin through Debian's own gst tools, each run as its own process on the build tree's
// plugin: inspection, pipelines that write pictures, the device monitor, and one buffer
// compared with what lumocap captures of the same scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "integrations/gstreamer/tests/gst_tool.h"
#include "integrations/gstreamer/tests/png_file.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no set order. Sorted, the zero-padded names that the pipeline below
// writes (000.png, 001.png) come in the order of the buffers, so the last file is the last
// picture.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Camera(const std::string& model) { return "sim:" + model; }

// Runs with at least this many buffers also have the colours of their last picture checked;
// shorter ones may end before the exposure has settled.
constexpr int kSettledBuffers = 60;

TEST(GstInspect, ListsTheElementWithItsPadCapsAndProperties) {
  const ToolRun run = RunTool({"gst-inspect-1.0", "lumosrc"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Each text need only occur somewhere in the printed description; on a miss the whole output is
  // shown.
  for (const char* text :
       {"GstPushSrc", "GstColorBalance", "SRC template", "BGR", "RGB15", "GRAY8", "camera",
        "quality", "zoom", "auto-exposure", "brightness", "shutter", "gain", "auto-white-balance",
        "red", "green", "blue", "gamma", "sharpness"}) {
    EXPECT_NE(run.output.find(text), std::string::npos) << text << " missing:\n" << run.output;
  }
  const ToolRun plugin = RunTool({"gst-inspect-1.0", "lumo"});
  ASSERT_EQ(plugin.exitCode, 0) << plugin.output;
  EXPECT_NE(plugin.output.find("lumodeviceprovider"), std::string::npos) << plugin.output;
}

// One pipeline run: buffers is both the num-buffers given to the element and the number of files
// expected from it.
struct PictureCase {
  const char* model;
  const char* format;
  int width;
  int height;
  int buffers;
};

// Test names must be unique and made of letters, digits and underscores. The first case becomes
// L1_BGR_352x288_60, and the count at the end keeps it apart from the six-buffer case of the same
// model, format and size.
std::string PictureCaseName(const testing::TestParamInfo<PictureCase>& info) {
  const PictureCase& c = info.param;
  return std::string(c.model) + "_" + c.format + "_" + std::to_string(c.width) + "x" +
         std::to_string(c.height) + "_" + std::to_string(c.buffers);
}

class Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, EveryBufferIsANewPictureOfTheSceneTopLineFirst) {
  const PictureCase c = GetParam();
  ScopedLumoHome home;
  TempDir out;
  // These caps stand directly behind lumosrc, before videoconvert, so the element itself has to
  // deliver this format and size; the converter only prepares the picture for the PNG encoder.
  const std::string caps = std::string("video/x-raw,format=") + c.format +
                           ",width=" + std::to_string(c.width) +
                           ",height=" + std::to_string(c.height);
  const ToolRun run =
      RunTool({"gst-launch-1.0", "-e", "lumosrc", "num-buffers=" + std::to_string(c.buffers), "!",
               caps, "!", "videoconvert", "!", "pngenc", "!", "multifilesink",
               "location=" + out.str() + "/%03d.png"},
              {{"LUMO_USB", Camera(c.model)}});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::vector<fs::path> files = FilesIn(out.path());
  ASSERT_EQ(files.size(), size_t(c.buffers));
  // Holds whole pixel contents, so two identical pictures collapse into one entry and the set ends
  // up smaller than the list of files.
  std::set<std::vector<uint8_t>> distinct;
  // Declared outside the loop because the colour check below needs the last picture read.
  std::optional<RgbPicture> picture;
  for (const fs::path& file : files) {
    picture = ReadPng(file);
    ASSERT_TRUE(picture) << file;
    ASSERT_EQ(picture->width, c.width) << file;
    ASSERT_EQ(picture->height, c.height) << file;
    // The first frames of a fresh start may be dark while the exposure climbs, never empty.
    EXPECT_GT(picture->LuminanceDeviation(), 2.0) << file << " shows no scene";
    EXPECT_GT(picture->MeanLuminance(), 2.0) << file;
    EXPECT_LT(picture->MeanLuminance(), 250.0) << file;
    distinct.insert(picture->rgb);
  }
  // Once the exposure has had its frames, the scene's colour bars fill its top and grey fills
  // its bottom.
  if (c.buffers >= kSettledBuffers && std::string(c.format) != "GRAY8") {
    const int quarter = c.height / 4;
    EXPECT_GT(picture->MeanChroma(0, quarter),
              picture->MeanChroma(c.height - quarter, c.height) + 20)
        << "the last picture is upside down or colourless";
  }
  EXPECT_EQ(distinct.size(), files.size()) << "a frame was delivered twice";
}

// Three long runs, one per model, serve the colour check; then three models, three formats and
// five sizes give 45 short ones, 48 cases in all.
std::vector<PictureCase> PictureCases() {
  std::vector<PictureCase> cases;
  for (const char* model : {"L1", "S1", "S2"})
    cases.push_back({model, "BGR", 352, 288, kSettledBuffers});
  const std::pair<int, int> sizes[] = {{640, 480}, {320, 240}, {160, 120}, {352, 288}, {176, 144}};
  for (const char* model : {"L1", "S1", "S2"}) {
    for (const char* format : {"BGR", "RGB15", "GRAY8"}) {
      for (const auto& [width, height] : sizes) cases.push_back({model, format, width, height, 6});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCamera, Pictures, testing::ValuesIn(PictureCases()), PictureCaseName);

// The tool must both fail and print the element's own message, so a failure for another reason
// does not pass.
TEST(GstLaunch, WithoutACameraTheErrorSaysSo) {
  ScopedLumoHome home;
  const ToolRun run =
      RunTool({"gst-launch-1.0", "lumosrc", "!", "fakesink"}, {{"LUMO_USB", "none"}});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("No Lumo camera is plugged in."), std::string::npos) << run.output;
}

// Numbers count from 0 in the order of the LUMO_USB list: with two cameras plugged in, 1 is the
// second, sim:L1, and 2 is the first number without a camera.
TEST(GstLaunch, TheCameraIsChosenByItsNumber) {
  ScopedLumoHome home;
  const ToolRun run =
      RunTool({"gst-launch-1.0", "lumosrc", "camera=1", "num-buffers=1", "!", "fakesink"},
              {{"LUMO_USB", "sim:S1,sim:L1"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const ToolRun absent = RunTool({"gst-launch-1.0", "lumosrc", "camera=2", "!", "fakesink"},
                                 {{"LUMO_USB", "sim:S1,sim:L1"}});
  EXPECT_NE(absent.output.find("Camera 2 is not plugged in."), std::string::npos) << absent.output;
}

TEST(GstDeviceMonitor, ListsThePluggedCameraWithItsModelAndCaps) {
  ScopedLumoHome home;
  const ToolRun run = RunTool({"gst-device-monitor-1.0", "Video/Source"}, {{"LUMO_USB", "sim:S2"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The two caps texts sample different formats and sizes, and the last text is the launch line
  // the tool prints for the device.
  for (const char* text :
       {"LUMO-S2 [320x240]", "Video/Source", "format=RGB15, width=640, height=480",
        "format=GRAY8, width=176, height=144", "\\\\.\\LUMODRV0\\Channel3",
        "gst-launch-1.0 lumosrc"}) {
    EXPECT_NE(run.output.find(text), std::string::npos) << text << " missing:\n" << run.output;
  }
  const ToolRun empty = RunTool({"gst-device-monitor-1.0", "Video/Source"}, {{"LUMO_USB", "none"}});
  // With no camera only the listing counts; the tool's exit code is not checked.
  EXPECT_EQ(empty.output.find("lumosrc"), std::string::npos) << empty.output;
}

// Both runs start from a fresh install in the transport's single-thread mode, where the camera's
// frames and the exposure that follows them are the same from run to run; lumocap, without a
// warm-up, keeps every frame, so the element's first buffer must be one of them to the pixel.
TEST(LumosrcAgainstLumocap, ABufferIsAPictureLumocapTookOfTheSameScene) {
  // Both output folders live outside the inner blocks, so the pictures are still there for the
  // comparison after each run's home is gone.
  TempDir lumocapOut;
  {
    ScopedLumoHome home;
    StoreNumber("TransMode", 0, "USB");
    const fs::path lumocap = StageDir() / "bin" / "lumocap";
    // CIF is 352 by 288 and 24 bits matches BGR, the same picture that the element's caps ask for
    // below. PNG is lossless, so writing the files does not disturb a comparison by pixel.
    const ToolRun run = RunTool({lumocap.string(), "--camera", "L1", "--size", "CIF", "--bits",
                                 "24", "--skip", "0", "--frames", "8", "--out", lumocapOut.str(),
                                 "--save", "all", "--format", "png", "--pace", "fast"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  TempDir elementOut;
  {
    ScopedLumoHome home;
    // Stored again because this block has a home of its own, separate from the one lumocap ran in.
    StoreNumber("TransMode", 0, "USB");
    const ToolRun run =
        RunTool({"gst-launch-1.0", "-e", "lumosrc", "num-buffers=1", "!",
                 "video/x-raw,format=BGR,width=352,height=288", "!", "videoconvert", "!", "pngenc",
                 "!", "filesink", "location=" + elementOut.str() + "/buffer.png"},
                {{"LUMO_USB", "sim:L1"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  const std::optional<RgbPicture> buffer = ReadPng(elementOut.str() + "/buffer.png");
  ASSERT_TRUE(buffer);
  int matches = 0;
  const std::vector<fs::path> pictures = FilesIn(lumocapOut.path());
  // Without this, an empty folder would show up only as a count of 0 matches, hiding that lumocap
  // wrote nothing.
  ASSERT_FALSE(pictures.empty());
  for (const fs::path& file : pictures) {
    const std::optional<RgbPicture> picture = ReadPng(file);
    ASSERT_TRUE(picture) << file;
    // Width and height are compared too, since equal byte lists alone do not prove the same shape.
    if (picture->width == buffer->width && picture->height == buffer->height &&
        picture->rgb == buffer->rgb) {
      ++matches;
    }
  }
  // Exactly one match is required, so the buffer must be among the pictures and that picture must
  // not occur twice.
  EXPECT_EQ(matches, 1) << "the buffer equals none of lumocap's " << pictures.size() << " pictures";
}

}  // namespace
}  // namespace lumo::test
