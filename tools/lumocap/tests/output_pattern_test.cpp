// The output name is parsed as the user wrote it, never handed to printf: each frame number
// lands in its one field, and anything else with a percent sign is refused.
#include "tools/lumocap/output_pattern.h"

#include <gtest/gtest.h>

namespace lumo::capture {
namespace {

// One row: the pattern is parsed, given the number, and compared with the path. The extension is
// expected in lower case without its dot, and is empty when the name has none.
struct NameCase {
  const char* pattern;
  int number;
  const char* path;
  const char* extension;
  bool numbered;
};

TEST(OutputPattern, GivesEachFrameItsName) {
  // The width is a minimum: with %04d, 7 becomes 0007 while 12345 keeps its five digits. Without
  // the 0 the padding is spaces, so %3d turns 5 into two spaces and a 5. A doubled percent sign
  // gives one, and a name without a folder gets "./" in front.
  const NameCase cases[] = {
      {"frame-%04d.png", 7, "./frame-0007.png", "png", true},
      {"out/frame-%04d.png", 12345, "out/frame-12345.png", "png", true},
      {"/tmp/x/%d.JPG", 42, "/tmp/x/42.JPG", "jpg", true},
      {"shot-%3d", 5, "./shot-  5", "", true},
      {"100%%-%02d.bmp", 3, "./100%-03.bmp", "bmp", true},
      {"%0d", 9, "./9", "", true},
      {"still.png", 99, "./still.png", "png", false},
      {"a.b/c.jpeg", 1, "a.b/c.jpeg", "jpeg", false},
  };
  for (const NameCase& c : cases) {
    std::string error;
    const std::optional<OutputPattern> pattern = OutputPattern::Parse(c.pattern, &error);
    // ASSERT leaves the test here on a refusal, before the empty optional is dereferenced below.
    ASSERT_TRUE(pattern) << c.pattern << ": " << error;
    EXPECT_EQ(pattern->Path(c.number).string(), c.path) << c.pattern;
    EXPECT_EQ(pattern->Extension(), c.extension) << c.pattern;
    EXPECT_EQ(pattern->HasNumber(), c.numbered) << c.pattern;
    EXPECT_FALSE(pattern->IsStandardOutput());
  }
  std::string error;
  EXPECT_TRUE(OutputPattern::Parse("-", &error)->IsStandardOutput());
}

TEST(OutputPattern, RefusesWhatPrintfWouldTakeForAFormat) {
  // These rows cover other conversions, a flag, a precision, two fields, a lone percent sign, a
  // width of 11, a length modifier, a number in the folder part, and a path that ends without a
  // file name.
  for (const char* text : {"%s.png", "frame-%n", "%x", "%-4d", "%.3d", "%d-%d.png", "%", "a%",
                           "%11d", "%lld", "run-%d/frame.png", "folder/"}) {
    std::string error;
    EXPECT_FALSE(OutputPattern::Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(OutputPattern, KnowsItsOwnNames) {
  std::string error;
  // Matches is given bare file names, so the folder "out" of the pattern plays no part in the
  // comparison.
  const OutputPattern numbered = *OutputPattern::Parse("out/frame-%04d.png", &error);
  for (const char* name : {"frame-0001.png", "frame-12345.png", "frame-0000.png"}) {
    EXPECT_TRUE(numbered.Matches(name)) << name;
  }
  for (const char* name : {"frame-.png", "frame-00a1.png", "frame-0001.bmp", "xframe-0001.png",
                           "frame-0001.png.tmp", ".frame-0001.png"}) {
    EXPECT_FALSE(numbered.Matches(name)) << name;
  }
  const OutputPattern padded = *OutputPattern::Parse("%3d.bmp", &error);
  // Two spaces and the 7 fill the width of three; padding alone, without a digit, is no frame
  // number.
  EXPECT_TRUE(padded.Matches("  7.bmp"));
  EXPECT_FALSE(padded.Matches("   .bmp"));
  const OutputPattern single = *OutputPattern::Parse("still.png", &error);
  EXPECT_TRUE(single.Matches("still.png"));
  EXPECT_FALSE(single.Matches("still1.png"));
  // WithExtension appends and does not replace: still.png becomes still.png.bmp, and a number
  // field before it goes on working.
  EXPECT_EQ(single.WithExtension("bmp").Path(1).string(), "./still.png.bmp");
  EXPECT_EQ(numbered.WithExtension("jpg").Path(2).string(), "out/frame-0002.png.jpg");
}

}  // namespace
}  // namespace lumo::capture
