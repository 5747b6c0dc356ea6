/*
 * Checks how a capture request, built from a size-table row, shutter, gain and a profile, becomes
 * the bytes of a transport command. Load and FormatOfRow supply real built-in values,
 * MakeCaptureRequest combines them, and CaptureCommand gives the command that is compared byte by
 * byte or field by field. The last test covers SameGeometry, which compares two requests.
 */
#include "transport/capture_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "transport/tests/built_in_strings.h"

namespace lumo::transport {
namespace {

struct Loaded {
  DeviceProfile record{};
  TransportProfile own;
};

Loaded Load(int n) {
  Loaded loaded;
  LoadProfile(n, test::BuiltInString, loaded.record, loaded.own);
  return loaded;
}

// The row is copied over the start of the format, so the leading fields of CSVideoFormat must keep
// the layout of SizeTableEntry. Fields behind the row stay zero.
CSVideoFormat FormatOfRow(const DeviceProfile& record, int row) {
  CSVideoFormat format{};
  std::memcpy(&format, &record.Rows[row], sizeof(SizeTableEntry));
  return format;
}

std::vector<uint8_t> Bytes(const TransportCommand& command) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&command);
  return {bytes, bytes + sizeof command};
}

TEST(CaptureRequestTest, CommandBytesFollowTheProfilesFamily) {
  struct Case {
    int profile;
    std::vector<uint8_t> bytes;
  };
  // Multi-byte fields are stored low byte first. For profile 2 the end column is 8 + 325 - 1 =
  // 332, less 1 = 331 = 0x14B, hence 4B 01; for profile 3 the width 660 = 0x294 gives 94 02.
  const Case cases[] = {
      // Window 8,1 of 325 x 242, right margin 1 taken off the inclusive end column: 331, 242.
      {2,
       {0xBF, 0x00, 0x09, 0x08, 0x00, 0x01, 0x00, 0x4B, 0x01, 0xF2, 0x00, 0x00, 0x00, 0x00, 0x00}},
      // Width and height themselves, 660 and 482, and the mode byte 8.
      {3,
       {0x70, 0x01, 0x60, 0x07, 0x00, 0x01, 0x00, 0x94, 0x02, 0xE2, 0x01, 0x00, 0x08, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.profile);
    const uint16_t gain = c.profile == 2 ? 600 : 1800;
    const CaptureRequest request =
        MakeCaptureRequest(FormatOfRow(loaded.record, 0), 200, gain, loaded.own, c.profile);
    EXPECT_EQ(Bytes(CaptureCommand(request)), c.bytes) << "profile " << c.profile;
  }
}

TEST(CaptureRequestTest, InclusiveEndOnlyForTheFirstThreeProfiles) {
  CSVideoFormat format{};
  format.SensorLeft = 10;
  format.SensorTop = 20;
  format.FrameWidth = 100;
  format.FrameHeight = 50;
  format.RightMargin = 4;
  TransportProfile profile;
  // Only the profile number varies here. Up to 2 the ends are inclusive coordinates, 10 + 100 - 1
  // = 109 and 20 + 50 - 1 = 69; from 3 on they are the plain width and height.
  for (int n = 0; n < 6; ++n) {
    const TransportCommand command = CaptureCommand(MakeCaptureRequest(format, 0, 0, profile, n));
    EXPECT_EQ(command.EndColumn, n <= 2 ? 109 : 100) << n;
    EXPECT_EQ(command.EndLine, n <= 2 ? 69 : 50) << n;
  }
}

TEST(CaptureRequestTest, OnlyTheWindowMakesADifferentGeometry) {
  const Loaded loaded = Load(3);
  const CSVideoFormat format = FormatOfRow(loaded.record, 0);
  const CaptureRequest base = MakeCaptureRequest(format, 200, 1800, loaded.own, 3);

  EXPECT_TRUE(base.SameGeometry(MakeCaptureRequest(format, 400, 1000, loaded.own, 3)));
  CSVideoFormat flags = format;
  flags.SizeFlags = 0x302;  // another shutter set, same window
  EXPECT_TRUE(base.SameGeometry(MakeCaptureRequest(flags, 200, 1800, loaded.own, 3)));

  // Rows differ in their window except row 5, the same window for another output size.
  for (int row = 1; row < loaded.record.RowCount; ++row) {
    const CSVideoFormat other = FormatOfRow(loaded.record, row);
    EXPECT_EQ(base.SameGeometry(MakeCaptureRequest(other, 200, 1800, loaded.own, 3)), row == 5)
        << row;
  }
  // The margin and endAdjust count as geometry too, even with the four window numbers unchanged.
  CSVideoFormat margin = format;
  margin.RightMargin = 8;
  EXPECT_FALSE(base.SameGeometry(MakeCaptureRequest(margin, 200, 1800, loaded.own, 3)));
  TransportProfile adjusted = loaded.own;
  adjusted.endAdjust = 1;
  EXPECT_FALSE(base.SameGeometry(MakeCaptureRequest(format, 200, 1800, adjusted, 3)));
}

}  // namespace
}  // namespace lumo::transport
