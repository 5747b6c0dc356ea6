/*
 * Checks that LoadProfile turns the numbered text lines of a string source into a DeviceProfile
 * record and a TransportProfile. The built-in lines are compared with a table of expected values
 * for six profiles. Further tests feed a prefilled record and altered lines through the same call,
 * to show which bytes it leaves alone and how it limits bad numbers.
 */
#include "transport/profile_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "transport/tests/built_in_strings.h"

namespace lumo::transport {
namespace {

// One profile's expected values, split by LoadProfile between the shared record and the
// transport's own part. The three-element arrays are ordered default, maximum, minimum, which
// differs from a minimum-first habit.
struct ExpectedProfile {
  const char* pathFormat;
  int32_t endAdjust;
  uint16_t gain[3];     // default, maximum, minimum
  uint16_t shutter[3];  // default, maximum, minimum
  uint8_t modeByte;
  int32_t statusOffset;
  int32_t cfaType;
  // Per row: columns 0-4, 12 and 13.
  const char* rows;
};

// The position in this table is the profile number passed to LoadProfile, so entries must not be
// reordered.
const ExpectedProfile kProfiles[] = {
    {"\\\\.\\MIREL%d\\Channel0",
     0,
     {600, 1400, 600},
     {200, 823, 0},
     0,
     -1,
     512,
     "3,1,338,242,14,1,0x100 / 3,1,178,122,14,1,0x200 / 3,3,98,62,14,1,0x300 / "
     "3,2,196,146,14,1,0x400 / 3,2,338,242,14,1,0x600"},
    {"\\\\.\\MIREL%d\\Channel0",
     0,
     {1200, 3000, 1200},
     {200, 675, 0},
     0,
     -1,
     768,
     "16,1,675,482,31,0,0x0 / 336,1,355,242,31,0,0x0 / 496,2,195,122,31,0,0x0 / "
     "576,1,115,62,31,0,0x0 / 480,1,211,146,31,0,0x0 / 16,1,675,302,31,0,0x0 / "
     "16,1,335,482,31,0,0x0"},
    {"\\\\.\\LUMODRV%d\\Channel1",
     1,
     {600, 600, 600},
     {200, 807, 1},
     0,
     0,
     512,
     "8,1,325,242,1,1,0x110 / 8,1,325,242,1,1,0x210 / 86,61,165,122,1,1,0x310 / "
     "8,1,325,242,1,1,0x510 / 74,49,181,146,1,1,0x610"},
    {"\\\\.\\LUMODRV%d\\Channel2",
     0,
     {1800, 3000, 1000},
     {200, 600, 10},
     8,
     3,
     768,
     "7,1,660,482,16,1,0x206 / 167,121,340,242,16,1,0x306 / 247,181,180,122,16,1,0x406 / "
     "151,97,372,290,16,1,0x506 / 239,169,196,146,16,1,0x606 / 7,1,660,482,16,1,0x202 / "
     "5,1,332,242,8,1,0x302 / 1,1,168,122,4,1,0x402 / 5,1,332,242,8,1,0x502 / "
     "1,1,168,122,4,1,0x602"},
    {"\\\\.\\LUMODRV%d\\Channel3",
     0,
     {1200, 2000, 1000},
     {200, 807, 1},
     8,
     2,
     512,
     "7,1,326,242,2,1,0x100 / 7,1,326,242,2,1,0x200 / 87,61,166,122,2,1,0x300 / "
     "7,1,326,242,2,1,0x500 / 79,49,182,146,2,1,0x600"},
    {"\\\\.\\LUMODRV%d\\Channel2",
     0,
     {1800, 3000, 1000},
     {200, 600, 10},
     8,
     3,
     768,
     "127,91,420,302,16,1,0x10E / 127,91,420,302,16,1,0x20E / "
     "127,91,420,302,16,1,0x30E / 127,91,420,302,16,1,0x50E / "
     "227,167,220,154,16,1,0x60E"},
};

// Flattens the rows into the notation of ExpectedProfile::rows, so one string comparison covers
// the row count, the row order and seven columns, and a failure prints readable numbers. The
// separator and the format must match the table's text exactly.
std::string RowsOf(const DeviceProfile& record) {
  std::string text;
  for (int i = 0; i < record.RowCount; ++i) {
    const SizeTableEntry& r = record.Rows[i];
    char row[96];
    std::snprintf(row, sizeof row, "%s%d,%d,%d,%d,%d,%d,0x%X", i > 0 ? " / " : "", r.SensorLeft,
                  r.SensorTop, r.FrameWidth, r.FrameHeight, r.RightMargin, r.CfaPhase, r.SizeFlags);
    text += row;
    // The picture-rectangle columns are zero in every built-in row.
    EXPECT_EQ(r.ActiveLeft | r.ActiveRight | r.ActiveBottom | r.ActiveTop | r.BlackColumn |
                  r.ActiveWidth | r.ActiveHeight,
              0)
        << "row " << i;
  }
  return text;
}

TEST(ProfileLoaderTest, BuiltInProfilesCarryTheirModelsValues) {
  for (int n = 0; n < 6; ++n) {
    // Adds the profile number to the failure messages below, which otherwise would not tell the
    // loop passes apart.
    SCOPED_TRACE("profile " + std::to_string(n));
    const ExpectedProfile& expected = kProfiles[n];
    DeviceProfile record{};
    TransportProfile own;
    LoadProfile(n, test::BuiltInString, record, own);
    EXPECT_EQ(record.RecordSize, 1824);
    EXPECT_STREQ(own.pathFormat, expected.pathFormat);
    EXPECT_EQ(own.endAdjust, expected.endAdjust);
    EXPECT_EQ(record.NominalPacketSize, 2048);
    EXPECT_EQ(record.GainDefault, expected.gain[0]);
    EXPECT_EQ(record.GainMax, expected.gain[1]);
    EXPECT_EQ(record.GainMin, expected.gain[2]);
    EXPECT_EQ(record.ShutterDefault, expected.shutter[0]);
    EXPECT_EQ(record.ShutterMax, expected.shutter[1]);
    EXPECT_EQ(record.ShutterMin, expected.shutter[2]);
    EXPECT_EQ(record.ProfileReserved1, 0);
    EXPECT_EQ(record.ProfileReserved2, 0);
    EXPECT_EQ(own.modeByte, expected.modeByte);
    EXPECT_EQ(own.statusOffset, expected.statusOffset);
    EXPECT_EQ(record.CfaType, expected.cfaType);
    EXPECT_EQ(RowsOf(record), expected.rows);
  }
}

TEST(ProfileLoaderTest, RowsPastTheRowCountAreLeftAsTheyWere) {
  DeviceProfile record;
  // A recognisable fill instead of zeros, since a loader that cleared the unused rows would go
  // unnoticed in a zeroed record.
  std::memset(&record, 0xA5, sizeof record);
  TransportProfile own;
  LoadProfile(0, test::BuiltInString, record, own);
  ASSERT_EQ(record.RowCount, 5);
  const auto* untouched = reinterpret_cast<const unsigned char*>(&record.Rows[5]);
  // The record holds 32 rows and profile 0 fills 5, which leaves 32 - 5 = 27 to check. ASSERT
  // stops at the first changed byte instead of reporting each one.
  for (size_t i = 0; i < sizeof(SizeTableEntry) * 27; ++i) ASSERT_EQ(untouched[i], 0xA5) << i;
}

// A language library may bring a table of its own; its mistakes must stay inside the record.
const char* g_rowCount = nullptr;
// While null, the built-in line is used; the same goes for g_rowCount.
const char* g_modeLine = nullptr;
// A string source with the same signature as BuiltInString. It has no parameter for test data, so
// the replacement lines arrive through the two globals. Ids 1010 and 1007 are the row count and
// mode line that LoadProfile reads for profile 0; other ids pass through to the built-in table.
int TableWithOddLines(uint32_t id, char* buffer, int size) {
  const char* text = nullptr;
  if (id == 1010) text = g_rowCount;
  if (id == 1007) text = g_modeLine;
  if (text == nullptr) return test::BuiltInString(id, buffer, size);
  return std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}

TEST(ProfileLoaderTest, OddLinesStayWithinTheRecord) {
  struct Case {
    const char* rowCount;
    const char* modeLine;
    uint16_t rows;
    int32_t statusOffset;
  };
  // The row count is held between 0 and 32, so 40 becomes 32 and -3 becomes 0. The third number of
  // the mode line is the status offset: 3 is kept, while 5000 and -7 are not clamped but replaced
  // by -1, the value that profiles 0 and 1 carry as well.
  const Case cases[] = {
      {"40", "8,1,3,768", 32, 3},    // more rows than the record holds
      {"-3", "8,1,3,768", 0, 3},     // a negative count
      {"5", "8,1,5000,768", 5, -1},  // a key byte far behind the image
      {"5", "8,1,-7,768", 5, -1},
  };
  for (const Case& c : cases) {
    g_rowCount = c.rowCount;
    g_modeLine = c.modeLine;
    // Fresh objects for each case, so that no value from the previous load can satisfy the checks.
    DeviceProfile record{};
    TransportProfile own;
    LoadProfile(0, TableWithOddLines, record, own);
    EXPECT_EQ(record.RowCount, c.rows) << c.rowCount;
    EXPECT_EQ(own.statusOffset, c.statusOffset) << c.modeLine;
  }
  // The globals outlive the test, so they are cleared to let any later use of TableWithOddLines
  // start from the built-in lines.
  g_rowCount = nullptr;
  g_modeLine = nullptr;
}

}  // namespace
}  // namespace lumo::transport
