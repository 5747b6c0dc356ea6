/*
 * Checks how ProfileLine hands out the comma-separated numbers of a text one after another, and
 * how ReadInteger converts a single one. Each NextInteger or NextReal call moves on to the next
 * field, so the order of calls must follow the order of the columns.
 */
#include "transport/profile_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo::transport {
namespace {

std::vector<int32_t> Integers(const char* text, int count) {
  ProfileLine line(text);
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(line.NextInteger());
  return values;
}

TEST(ProfileLineTest, RowWithExtraBlanksGivesFourteenNumbers) {
  // Fifteen values are asked of fourteen fields; the last 0 comes from reading past the end.
  EXPECT_EQ(Integers(" 16,1,   675,482,   31,   0,0,0,0,0,0,0,   0,0", 15),
            (std::vector<int32_t>{16, 1, 675, 482, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Integers(" 127,  91, 420, 302, 16, 0,0,0,0,0,0,0,1,270", 14),
            (std::vector<int32_t>{127, 91, 420, 302, 16, 0, 0, 0, 0, 0, 0, 0, 1, 270}));
}

TEST(ProfileLineTest, SeveralCommasCountAsOne) {
  EXPECT_EQ(Integers(",,3,,,-4,", 3), (std::vector<int32_t>{3, -4, 0}));
}

TEST(ProfileLineTest, IntegersFollowTheReaderRules) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Reading stops at the first character that does not fit, a sign must touch its digits, and
  // values beyond 32 bits are held at the nearest limit.
  const Case cases[] = {
      {"  +42", 42},
      {"\t-17", -17},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"3.9", 3},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInteger(c.text), c.value) << "'" << c.text << "'";
}

TEST(ProfileLineTest, RealsInDecimalNotation) {
  ProfileLine line("22, -0.3157,255,-10.105, 475,+4.5,-48,,x");
  EXPECT_EQ(line.NextInteger(), 22);
  EXPECT_DOUBLE_EQ(line.NextReal(), -0.3157);
  EXPECT_DOUBLE_EQ(line.NextReal(), 255.0);
  EXPECT_DOUBLE_EQ(line.NextReal(), -10.105);
  EXPECT_DOUBLE_EQ(line.NextReal(), 475.0);
  EXPECT_DOUBLE_EQ(line.NextReal(), 4.5);
  EXPECT_DOUBLE_EQ(line.NextReal(), -48.0);
  // The double comma before x adds no empty field.
  EXPECT_DOUBLE_EQ(line.NextReal(), 0.0);  // "x"
  EXPECT_DOUBLE_EQ(line.NextReal(), 0.0);  // past the end
}

}  // namespace
}  // namespace lumo::transport
