/*
 * Checks the pure decision function with made-up version records, so no real platform or camera is
 * needed. Each case fills an OSVERSIONINFOA and a sensor type and states whether permission is
 * granted; the cases vary platform, version, build and sensor around the one granting combination.
 */
#include "bridge/thread_permission_rule.h"

#include <gtest/gtest.h>

namespace lumo::bridge {
namespace {

struct PermissionCase {
  const char* name;
  DWORD platform;
  DWORD major;
  DWORD minor;
  DWORD build;
  int32_t cfaType;
  bool granted;
};

class ThreadPermissionRule : public testing::TestWithParam<PermissionCase> {};

TEST_P(ThreadPermissionRule, GrantsOnlyOnWindows98ForLumaChromaCameras) {
  const PermissionCase& c = GetParam();
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  version.dwPlatformId = c.platform;
  version.dwMajorVersion = c.major;
  version.dwMinorVersion = c.minor;
  version.dwBuildNumber = c.build;
  EXPECT_EQ(PlatformGrantsThreadPermission(version, c.cfaType), c.granted);
}

// The build is compared whole: 0x040A08AE holds 4.10 in its high word and 2222 in its low word,
// far above 1690. The platform is tested as a bit, so id 3 passes (3 & 1 is 1) while 2 and 0 do
// not. 1690 and 1691 fix the strict comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadPermissionRule,
    testing::Values(
        PermissionCase{"Windows98SeLumaChroma", 1, 4, 10, 0x040A08AE, 512, true},
        PermissionCase{"Windows98SeBayer", 1, 4, 10, 0x040A08AE, 768, false},
        PermissionCase{"BuildJustAbove", 1, 4, 10, 1691, 512, true},
        PermissionCase{"BuildAtTheLimit", 1, 4, 10, 1690, 512, false},
        // The build field compares unsigned: a value with the top bit set is above the limit.
        PermissionCase{"BuildTopBitSet", 1, 4, 10, 0x80000000, 512, true},
        PermissionCase{"Windows95", 1, 4, 0, 0x04000395, 512, false},
        PermissionCase{"WindowsMe", 1, 4, 90, 0x045A0BB8, 512, false},
        PermissionCase{"WindowsXp", 2, 5, 1, 2600, 512, false},
        PermissionCase{"NtReportingFourTen", 2, 4, 10, 2222, 512, false},
        PermissionCase{"OddPlatformIdWithBitZero", 3, 4, 10, 2222, 512, true},
        PermissionCase{"Win32s", 0, 4, 10, 2222, 512, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::bridge
