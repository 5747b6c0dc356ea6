// The platform version the system is told.
#include "platform/base/version.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "tests/support/scoped_env.h"

namespace {

using lumo::test::ScopedEnv;

// Checks what GetVersionExA reports by default, with LUMO_PLATFORM_VERSION set, and for a wrong
// record size. Version() fills in the size field first, because the call refuses a record without
// it. The override cases run in one process and each expects its own result, so the variable has
// to be read again on every call.
OSVERSIONINFOA Version() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  EXPECT_TRUE(GetVersionExA(&info));
  return info;
}

TEST(Version, DefaultsToWindows98SecondEdition) {
  ScopedEnv unset("LUMO_PLATFORM_VERSION", nullptr);
  const OSVERSIONINFOA info = Version();
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 10u);
  // The 9x build word packs the version: 0x04 is major, 0x0A is minor 10, and 0x08AE is build
  // 2222.
  EXPECT_EQ(info.dwBuildNumber, 0x040A08AEu);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_STREQ(info.szCSDVersion, " A ");
}

TEST(Version, EnvironmentOverridesIt) {
  struct Case {
    const char* value;
    DWORD major, minor, build, platform;
  };
  // The strings read major.minor.build.platform. For platform 1 a plain build is composed: 4.0.950
  // becomes 0x04, 0x00 and 0x03B6. 67766446 equals 0x040A08AE, so it must not be composed twice.
  const Case cases[] = {
      {"5.1.2600.2", 5, 1, 2600, VER_PLATFORM_WIN32_NT},
      {"4.10.1998.1", 4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS},  // the 9x build word
      {"4.0.950.1", 4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS},
      {"4.10.67766446.1", 4, 10, 67766446, VER_PLATFORM_WIN32_WINDOWS},  // already composed
      // Malformed values are ignored.
      {"5.1", 4, 10, 0x040A08AE, 1},
      {"5.1.2600.2.7", 4, 10, 0x040A08AE, 1},
      {"5.x.2600.2", 4, 10, 0x040A08AE, 1},
      {"5.1.-2.2", 4, 10, 0x040A08AE, 1},
      {"5.1.99999999999.2", 4, 10, 0x040A08AE, 1},
  };
  for (const Case& c : cases) {
    ScopedEnv version("LUMO_PLATFORM_VERSION", c.value);
    const OSVERSIONINFOA info = Version();
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.value;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.value;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.value;
    EXPECT_EQ(info.dwPlatformId, c.platform) << c.value;
  }
}

TEST(Version, RefusesAnyOtherRecordSize) {
  OSVERSIONINFOA info{};
  for (DWORD size : {DWORD{0}, DWORD{147}, DWORD{156}}) {
    info.dwOSVersionInfoSize = size;
    // Cleared on each pass, so the error checked below comes from this call and not from the
    // previous size.
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&info)) << size;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(GetVersionExA(nullptr));
}

}  // namespace
