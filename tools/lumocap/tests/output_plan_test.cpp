// Where a run's pictures go and in which format, from the options as a user combines them; every
// contradiction is refused before the camera is touched.
#include "tools/lumocap/output_plan.h"

#include <gtest/gtest.h>

namespace lumo::capture {
namespace {

// Builds the options for one case. The default of two frames matters: it makes a name without a
// number a contradiction unless the case also sets a save mode that needs one picture. Arguments
// left empty stay unset, so that PlanOutput has to choose.
CaptureOptions With(std::optional<std::string> output, std::optional<std::string> outDir = {},
                    std::optional<FileFormats> formats = {}, int frames = 2,
                    std::optional<SaveMode> save = {}) {
  CaptureOptions options;
  options.output = std::move(output);
  options.outDir = std::move(outDir);
  options.formats = formats;
  options.frames = frames;
  options.save = save;
  return options;
}

// The first flag stands for PNG and the second for BMP, as the expected names below show.
constexpr FileFormats kPng{true, false, false};
constexpr FileFormats kBmp{false, true, false};
constexpr FileFormats kBoth{true, true, false};

struct PlanCase {
  const char* name;
  CaptureOptions options;
  std::vector<std::string> firstNames;  // frame 1 of each target, in order
};

TEST(OutputPlan, NamesEachFormatsFiles) {
  // A relative name is joined to the folder, an absolute one ignores it. A name without extension
  // stays bare for one format (raw-1), but two formats add theirs, since both files would
  // otherwise have the same path. An extension that agrees with the format keeps its spelling, as
  // in x-1.PNG.
  const PlanCase cases[] = {
      {"Default", With({}), {"out/frame-0001.png"}},
      {"Folder", With({}, "pictures"), {"pictures/frame-0001.png"}},
      {"Both", With({}, {}, kBoth), {"out/frame-0001.png", "out/frame-0001.bmp"}},
      {"NameInCurrentFolder", With("shot-%d.jpg"), {"./shot-1.jpg"}},
      {"NameInFolder", With("shot-%d.bmp", "pictures"), {"pictures/shot-1.bmp"}},
      {"AbsoluteNameBeatsFolder", With("/tmp/shot-%d.png", "pictures"), {"/tmp/shot-1.png"}},
      {"NameWithoutExtension", With("raw-%d", {}, kBmp), {"./raw-1"}},
      {"BothFromANameWithout", With("raw-%d", {}, kBoth), {"./raw-1.png", "./raw-1.bmp"}},
      {"OnePictureNeedsNoNumber", With("still.png", {}, {}, 5, SaveMode::kLast), {"./still.png"}},
      {"FormatMatchesExtension", With("x-%d.PNG", {}, kPng), {"./x-1.PNG"}},
  };
  for (const PlanCase& c : cases) {
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(c.options, &error);
    ASSERT_TRUE(plan) << c.name << ": " << error;
    std::vector<std::string> names;
    for (const OutputTarget& target : plan->targets) names.push_back(target.pattern.Path(1));
    EXPECT_EQ(names, c.firstNames) << c.name;
  }
}

TEST(OutputPlan, StandardOutputTakesTheLastPictureInOneFormat) {
  std::string error;
  // The save mode is left unset with 30 frames, so kLast below is PlanOutput's own choice.
  const std::optional<OutputPlan> plan = PlanOutput(With("-", {}, kBmp, 30), &error);
  ASSERT_TRUE(plan) << error;
  EXPECT_TRUE(plan->standardOutput);
  EXPECT_EQ(plan->save, SaveMode::kLast);
  ASSERT_EQ(plan->targets.size(), 1u);
  EXPECT_EQ(plan->targets[0].format, FileFormat::kBmp);
  // Saving nothing is a valid plan with an empty target list, not an error.
  EXPECT_TRUE(PlanOutput(With({}, {}, {}, 4, SaveMode::kNone), &error)->targets.empty());
}

TEST(OutputPlan, RefusesWhatContradictsItself) {
  // Each row pairs options with a piece of the message expected for them. The first relies on the
  // two frames With sets by default; the rows with 1 frame keep the number of pictures from being
  // a second reason to refuse.
  const std::pair<const char*, CaptureOptions> cases[] = {
      {"no %d", With("x.png")},
      {"disagree", With("x-%d.png", {}, kBmp)},
      {"disagree", With("x-%d.jpg", {}, kBoth)},
      {"one picture", With("-", {}, {}, 2, SaveMode::kAll)},
      {"one file format", With("-", {}, kBoth, 1)},
      {"--out", With("-", "pictures", {}, 1)},
      {"not %s", With("%s.png")},
  };
  for (const auto& [message, options] : cases) {
    std::string error;
    EXPECT_FALSE(PlanOutput(options, &error)) << message;
    // Checking the text as well as the refusal proves that the options were turned down for the
    // intended reason and not for another.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lumo::capture
