// The JSON reader the program tests judge output with: it must refuse what is not JSON, or a
// broken summary would pass.
#include "tests/json_value.h"

#include <gtest/gtest.h>

namespace lumo::test {
namespace {

TEST(JsonReader, RefusesWhatIsNotJson) {
  // Among the broken rules are a trailing comma, a leading zero, a raw tab inside a string, half a
  // surrogate pair, a stray byte 0xFF, a second value after the first and a repeated key.
  for (const char* text :
       {"", "{", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{\"a\":01}", "{\"a\":1.}", "{\"a\":nan}",
        "{\"a\":inf}", "{\"a\":-}", "{\"a\":\"x\ty\"}", "{\"a\":\"\\x\"}", "{\"a\":\"\\ud800\"}",
        "{\"a\":\"\xff\"}", "{\"a\":1}{}", "{\"a\":1,\"a\":2}", "[1 2]", "tru"}) {
    EXPECT_FALSE(ParseJson(text)) << text;
  }
}

TEST(JsonReader, ReadsMembersAsWritten) {
  const auto value = ParseJson(
      " {\"n\":-12.5e1,\"s\":\"a\\\"\\\\\\/\\u00e9\\ud83d\\ude00\xc3\xa9\",\"t\":true,\"f\":false,"
      "\"z\":null,\"l\":[1,[],{}]}\n");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->kind, JsonValue::Kind::kObject);
  // A number is kept both as written and as a double.
  EXPECT_EQ(value->Member("n")->text, "-12.5e1");
  EXPECT_EQ(value->Member("n")->number, -125.0);
  EXPECT_EQ(value->Member("s")->text, "a\"\\/\xc3\xa9\xf0\x9f\x98\x80\xc3\xa9");
  EXPECT_TRUE(value->Member("t")->boolean);
  EXPECT_EQ(value->Member("f")->kind, JsonValue::Kind::kBoolean);
  EXPECT_FALSE(value->Member("f")->boolean);
  EXPECT_EQ(value->Member("z")->kind, JsonValue::Kind::kNull);
  EXPECT_EQ(value->Member("l")->items.size(), 3u);
  EXPECT_EQ(value->Member("missing"), nullptr);
}

}  // namespace
}  // namespace lumo::test
