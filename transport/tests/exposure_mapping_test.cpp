#include "transport/exposure_mapping.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/device_profile.h"
#include "transport/profile_loader.h"
#include "transport/tests/built_in_strings.h"

namespace lumo::transport {
namespace {

TransportProfile Profile(int n) {
  DeviceProfile record{};
  TransportProfile own;
  LoadProfile(n, test::BuiltInString, record, own);
  return own;
}

TEST(ExposureMappingTest, BuiltInProfilesMapAsTheCamerasExpect) {
  struct Case {
    int profile;
    int32_t sizeFlags;
    uint16_t shutter;
    uint16_t shutterRegister;
  };
  const Case cases[] = {
      {0, 0x200, 200, 191},    // above the threshold: the high line
      {0, 0x200, 10, 373},     // below it: the low line
      {0, 0x200, 823, 65532},  // negative results wrap to 16 bits
      {0, 0x200, 22, 248},     // the threshold itself belongs to the high line
      {3, 0x206, 200, 368},    // set A
      {3, 0x302, 200, 106},    // set B
      {3, 0x202, 200, 368},    // set A through the size code alone
      {3, 0x106, 200, 368},    // set A through bits 1 and 2 alone
      {3, 0x104, 200, 106},
  };
  for (const Case& c : cases) {
    const TransportProfile profile = Profile(c.profile);
    EXPECT_EQ(profile.shutter.ForSizeFlags(c.sizeFlags).Map(c.shutter), c.shutterRegister)
        << "profile " << c.profile << " flags " << std::hex << c.sizeFlags << std::dec
        << " shutter " << c.shutter;
  }
  EXPECT_EQ(Profile(0).gain.Map(600), 9);
  EXPECT_EQ(Profile(3).gain.Map(1800), 96);
}

TEST(ExposureMappingTest, ValuesOutsideSixteenBitsKeepTheirLowBits) {
  ExposureMapping huge;
  huge.highSlope = 1e12;  // 200e12 = 0xB5E6_20F4_8000
  EXPECT_EQ(huge.Map(200), 0x8000);
  ExposureMapping negative;
  negative.highOffset = -65537.9;  // truncated toward zero: -65537
  EXPECT_EQ(negative.Map(0), 0xFFFF);
  ExposureMapping undefined;
  undefined.highSlope = std::numeric_limits<double>::infinity();
  EXPECT_EQ(undefined.Map(1), 0);
}

}  // namespace
}  // namespace lumo::transport
