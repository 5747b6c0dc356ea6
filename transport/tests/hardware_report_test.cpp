/*
 * Checks the text that WriteHardwareReport makes from a set of hardware facts: its wording, its
 * cut at the given length, and its refusal when memory or room is lacking. Facts and kFullReport
 * are a matching pair, so a change to one needs the same change in the other.
 */
#include "transport/hardware_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/faults.h"

namespace lumo::transport {
namespace {

HardwareFacts Facts() {
  HardwareFacts facts;
  facts.devicePath = "\\\\.\\LUMODRV0\\Channel2";
  facts.packetSize = 1023;
  facts.multiThread = true;
  facts.keyResetDisabled = false;
  facts.mmx = true;
  return facts;
}

const std::string kFullReport =
    "Device: \\\\.\\LUMODRV0\\Channel2\r\nPacket size: 1023 bytes\r\nMulti thread: Yes\r\n"
    "Key reset: enable\r\nMMX: Present";

TEST(HardwareReportTest, ReportIsCutAtLengthMinusOne) {
  struct Case {
    int length;
    std::string text;
  };
  const Case cases[] = {
      {1, ""},
      {40, kFullReport.substr(0, 39)},  // ends inside the second line
      {static_cast<int>(kFullReport.size()) + 1, kFullReport},
      {600, kFullReport},
  };
  for (const Case& c : cases) {
    // Eight extra marker characters follow the permitted length, so a write one past the end shows
    // up as a changed '#'.
    std::string buffer(static_cast<size_t>(c.length) + 8, '#');
    ASSERT_TRUE(WriteHardwareReport(Facts(), buffer.data(), c.length));
    EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.length;
    EXPECT_EQ(buffer[static_cast<size_t>(c.length)], '#') << "wrote past the length";
  }
}

TEST(HardwareReportTest, ReportsEachFact) {
  HardwareFacts facts;  // before any open
  facts.keyResetDisabled = true;
  char text[512];
  ASSERT_TRUE(WriteHardwareReport(facts, text, sizeof text));
  EXPECT_STREQ(text,
               "Device: \r\nPacket size: 0 bytes\r\nMulti thread: No\r\nKey reset: disable\r\n"
               "MMX: Not present");
}

TEST(HardwareReportTest, WithoutWorkingMemoryTheTextIsUntouched) {
  char text[64] = "unchanged";
  // Makes the report's allocation fail. Setting the count back to 0 ensures that the next call
  // fails for its length alone.
  lumo::base::FailNextAllocations(1);
  EXPECT_FALSE(WriteHardwareReport(Facts(), text, sizeof text));
  lumo::base::FailNextAllocations(0);
  EXPECT_STREQ(text, "unchanged");
  // Length 0 has no room even for the terminator and fails, whereas length 1 succeeds with an
  // empty text.
  EXPECT_FALSE(WriteHardwareReport(Facts(), text, 0));
  EXPECT_STREQ(text, "unchanged");
}

TEST(HardwareReportTest, MmxFollowsTheProcessor) {
#if defined(__x86_64__)
  EXPECT_TRUE(ProcessorHasMmx());  // every x86-64 processor has it
#else
  GTEST_SKIP();
#endif
}

}  // namespace
}  // namespace lumo::transport
