/*
 * Builds device profiles for the tests from compact row lists. The three profiles cover the kinds
 * of table the size class code tells apart: split, scaled, and neither.
 */
#include "controller/tests/camera_profiles.h"

#include <initializer_list>

namespace lumo::controller_test {
namespace {

struct Row {
  int32_t left, top, width, height, margin, phase, flags;
};

// The limits come in the order default, maximum, minimum; swapped numbers would still compile. The
// list must not exceed the room in profile.Rows.
DeviceProfile Make(std::initializer_list<Row> rows, uint16_t shutterDefault, uint16_t shutterMax,
                   uint16_t shutterMin, uint16_t gainDefault, uint16_t gainMax, uint16_t gainMin,
                   int32_t cfaType) {
  DeviceProfile profile{};
  profile.RecordSize = kDeviceProfileRecordSize;
  for (const Row& row : rows) {
    // RowCount starts at zero and serves as both the next free index and the final count.
    SizeTableEntry& entry = profile.Rows[profile.RowCount++];
    entry.SensorLeft = row.left;
    entry.SensorTop = row.top;
    entry.FrameWidth = row.width;
    entry.FrameHeight = row.height;
    entry.RightMargin = row.margin;
    entry.CfaPhase = row.phase;
    entry.SizeFlags = row.flags;
  }
  profile.NominalPacketSize = 2048;
  profile.ShutterDefault = shutterDefault;
  profile.ShutterMax = shutterMax;
  profile.ShutterMin = shutterMin;
  profile.GainDefault = gainDefault;
  profile.GainMax = gainMax;
  profile.GainMin = gainMin;
  profile.CfaType = cfaType;
  return profile;
}

}  // namespace

DeviceProfile L1Profile() {
  // Flag 0x2 without 0x8 makes this a split table. Rows 5 to 9 repeat the class order of rows 0 to
  // 4, which adding half the row count relies on.
  return Make({{7, 1, 660, 482, 16, 1, 0x206},
               {167, 121, 340, 242, 16, 1, 0x306},
               {247, 181, 180, 122, 16, 1, 0x406},
               {151, 97, 372, 290, 16, 1, 0x506},
               {239, 169, 196, 146, 16, 1, 0x606},
               {7, 1, 660, 482, 16, 1, 0x202},
               {5, 1, 332, 242, 8, 1, 0x302},
               {1, 1, 168, 122, 4, 1, 0x402},
               {5, 1, 332, 242, 8, 1, 0x502},
               {1, 1, 168, 122, 4, 1, 0x602}},
              200, 600, 10, 1800, 3000, 1000, 768);
}

DeviceProfile FakeQvgaProfile() {
  // 0xE includes the scaled bit 0x8, so Full delivers 320 x 240 although the row's own picture is
  // 400 x 300. No row is Quarter.
  return Make({{127, 91, 420, 302, 16, 1, 0x10E},
               {127, 91, 420, 302, 16, 1, 0x20E},
               {127, 91, 420, 302, 16, 1, 0x30E},
               {127, 91, 420, 302, 16, 1, 0x50E},
               {227, 167, 220, 154, 16, 1, 0x60E}},
              200, 600, 10, 1800, 3000, 1000, 768);
}

DeviceProfile S1Profile() {
  // Bit 0x10 is kFixedGain, matched by gain limits that are all 600: any stored gain is read as
  // 600.
  return Make({{8, 1, 325, 242, 1, 1, 0x110},
               {8, 1, 325, 242, 1, 1, 0x210},
               {86, 61, 165, 122, 1, 1, 0x310},
               {8, 1, 325, 242, 1, 1, 0x510},
               {74, 49, 181, 146, 1, 1, 0x610}},
              200, 807, 1, 600, 600, 600, 512);
}

}  // namespace lumo::controller_test
