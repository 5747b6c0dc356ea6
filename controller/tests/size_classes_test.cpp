/*
 * Checks how a size class, a row of the camera's size table and an output size map to one another
 * on the L1, fake-QVGA and S1 profiles. The plain tests cover the lookups: output size of a row,
 * number of sizes offered, and row for a given size. The parameterised test then runs
 * SelectCaptureRow for combinations of class, zoom and quality, and checks which row ends up in
 * the format and whether the shutter bounds are halved.
 */
#include "controller/size_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller/tests/camera_profiles.h"

namespace lumo::controller {
namespace {

using controller_test::FakeQvgaProfile;
using controller_test::L1Profile;
using controller_test::S1Profile;

TEST(SizeClasses, OutputSizesFollowClassAndScaledTable) {
  const DeviceProfile l1 = L1Profile();
  EXPECT_EQ(OutputSizeOf(l1, l1.Rows[0]), (PictureSize{640, 480}));
  EXPECT_EQ(OutputSizeOf(l1, l1.Rows[8]), (PictureSize{352, 288}));  // 320 x 240 read for CIF
  const DeviceProfile qvga = FakeQvgaProfile();
  EXPECT_EQ(OutputSizeOf(qvga, qvga.Rows[0]), (PictureSize{640, 480}));
  EXPECT_EQ(OutputSizeOf(qvga, qvga.Rows[1]), (PictureSize{320, 240}));
  EXPECT_EQ(OutputSizeOf(qvga, qvga.Rows[2]), (PictureSize{160, 120}));
  // PictureSizeOf gives the row's own picture, which can differ from the size put out for its
  // class.
  EXPECT_EQ(PictureSizeOf(qvga.Rows[4]), (PictureSize{200, 152}));
  const DeviceProfile s1 = S1Profile();
  EXPECT_EQ(OutputSizeOf(s1, s1.Rows[0]), (PictureSize{640, 480}));  // Double of 320 x 240
  EXPECT_EQ(OutputSizeOf(s1, s1.Rows[2]), (PictureSize{160, 120}));

  // Only the class code of row 2 changes. Its output size stays 160 x 120, and the search for Full
  // still returns row 1, which stands before it.
  DeviceProfile unknownCode = S1Profile();
  unknownCode.Rows[2].SizeFlags = 0x700;
  EXPECT_EQ(OutputSizeOf(unknownCode, unknownCode.Rows[2]), (PictureSize{160, 120}));
  EXPECT_EQ(FindClassRow(unknownCode, kSizeFull), 1);  // an unnamed code counts as Full
}

TEST(SizeClasses, SplitTableOffersEachClassOnce) {
  // The L1 table goes on past these five: rows 5 to 9 serve the same classes from the whole field
  // and must not be counted again.
  EXPECT_EQ(NumberOfVideoSizes(L1Profile()), 5);
  EXPECT_EQ(NumberOfVideoSizes(FakeQvgaProfile()), 5);  // split and scaled: all rows
  EXPECT_EQ(NumberOfVideoSizes(S1Profile()), 5);
  DeviceProfile overlong = S1Profile();
  // A count beyond the table's capacity is cut to kDeviceProfileMaxRows instead of being believed.
  overlong.RowCount = 200;
  EXPECT_EQ(NumberOfVideoSizes(overlong), kDeviceProfileMaxRows);
}

TEST(SizeClasses, RowForOutputSizeFindsFirstMatch) {
  const DeviceProfile l1 = L1Profile();
  // Row 8 also puts out 352 x 288, so getting 3 shows that the earlier row wins.
  EXPECT_EQ(RowForOutputSize(l1, 352, 288), 3);
  EXPECT_EQ(RowForOutputSize(l1, 320, 240), 1);
  EXPECT_EQ(RowForOutputSize(l1, 200, 100), std::nullopt);
}

// One call of SelectCaptureRow and its outcome. The profile is given as a function, so each test
// builds its own copy when it runs.
struct SelectionCase {
  const char* profileName;
  DeviceProfile (*profile)();
  int displaySize;
  uint8_t zoom;
  int32_t highQuality;
  int expectedRow;
  bool shutterHalved;
};

// GoogleTest needs names that are unique within the suite and made of letters, digits and
// underscores. The inputs together supply that: S1, 3, 0 and 1 give S1_size3_zoom0_hq1. A second
// case with the same four inputs would clash.
std::string SelectionName(const testing::TestParamInfo<SelectionCase>& info) {
  const SelectionCase& c = info.param;
  return std::string(c.profileName) + "_size" + std::to_string(c.displaySize) + "_zoom" +
         std::to_string(c.zoom) + "_hq" + std::to_string(c.highQuality);
}

class RowSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(RowSelection, ChoosesCameraRow) {
  const SelectionCase& c = GetParam();
  const DeviceProfile profile = c.profile();
  CSVideoFormat format{};
  format.DisplaySize = static_cast<uint16_t>(c.displaySize);
  format.SizeIndex = static_cast<uint16_t>(ClassRow(profile, c.displaySize));
  format.Zoom = c.zoom;
  format.HighQuality = c.highQuality;
  // The format starts out holding the class's own row, as the selection may keep that row or
  // replace it with another.
  CopyRowIntoFormat(profile, format.SizeIndex, format);
  CSVideoSource source{};
  source.ShutterMin = profile.ShutterMin;
  source.ShutterMax = profile.ShutterMax;

  SelectCaptureRow(profile, format, source);

  // The format begins with the fields of a table row, so comparing that many bytes checks the
  // whole row at once and catches a mix of two rows.
  EXPECT_EQ(std::memcmp(&format, &profile.Rows[c.expectedRow], sizeof(SizeTableEntry)), 0)
      << "frame " << format.FrameWidth << " x " << format.FrameHeight << " flags "
      << format.SizeFlags;
  // The index keeps naming the class the user chose even when another row is captured: L1 QCIF
  // stays at 4 while row 9 or 6 is read.
  EXPECT_EQ(format.SizeIndex, ClassRow(profile, c.displaySize));
  // Both bounds are halved together or not at all; the L1's 10 ... 600 becomes 5 ... 300.
  EXPECT_EQ(source.ShutterMin, c.shutterHalved ? profile.ShutterMin >> 1 : profile.ShutterMin);
  EXPECT_EQ(source.ShutterMax, c.shutterHalved ? profile.ShutterMax >> 1 : profile.ShutterMax);
}

// Halving does not follow from the row alone. L1 row 6 halves the bounds when it serves Half at
// high speed, but leaves them when Quarter or QCIF is reduced from it at high quality.
INSTANTIATE_TEST_SUITE_P(
    BuiltInProfiles, RowSelection,
    testing::Values(
        // Zoomed in, a split table uses each class's own window.
        SelectionCase{"L1", L1Profile, kSizeFull, 1, 0, 0, false},
        SelectionCase{"L1", L1Profile, kSizeQuarter, 1, 1, 2, false},
        SelectionCase{"L1", L1Profile, kSizeQcif, 1, 0, 4, false},
        // Zoomed out at high speed: the same class from the whole field, half the exposure.
        SelectionCase{"L1", L1Profile, kSizeFull, 0, 0, 5, false},
        SelectionCase{"L1", L1Profile, kSizeHalf, 0, 0, 6, true},
        SelectionCase{"L1", L1Profile, kSizeQuarter, 0, 0, 7, true},
        SelectionCase{"L1", L1Profile, kSizeCif, 0, 0, 8, true},
        SelectionCase{"L1", L1Profile, kSizeQcif, 0, 0, 9, true},
        // Zoomed out at high quality: read larger and reduce.
        SelectionCase{"L1", L1Profile, kSizeFull, 0, 1, 5, false},
        SelectionCase{"L1", L1Profile, kSizeHalf, 0, 1, 5, false},
        SelectionCase{"L1", L1Profile, kSizeQuarter, 0, 1, 6, false},
        SelectionCase{"L1", L1Profile, kSizeCif, 0, 1, 5, false},
        SelectionCase{"L1", L1Profile, kSizeQcif, 0, 1, 6, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeFull, 1, 0, 1, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeCif, 1, 1, 1, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeDouble, 1, 0, 1, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeHalf, 1, 0, 4, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeQcif, 1, 1, 4, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeQcif, 0, 0, 1, false},
        SelectionCase{"QVGA", FakeQvgaProfile, kSizeDouble, 0, 1, 1, false},
        SelectionCase{"S1", S1Profile, kSizeDouble, 1, 0, 0, false},
        SelectionCase{"S1", S1Profile, kSizeHalf, 1, 0, 2, false},
        SelectionCase{"S1", S1Profile, kSizeQcif, 1, 1, 4, false},
        SelectionCase{"S1", S1Profile, kSizeDouble, 0, 0, 1, false},
        SelectionCase{"S1", S1Profile, kSizeQcif, 0, 1, 1, false}),
    SelectionName);

}  // namespace
}  // namespace lumo::controller
