// The platform's version: Windows 98 Second Edition unless LUMO_PLATFORM_VERSION
// ("major.minor.build.platform", e.g. "5.1.2600.2") says otherwise. As that family does, a
// platform of the Windows 95/98 family carries major and minor in the high word of its build
// number ("4.10.2222.1" reports 0x040A08AE). A value that does not parse is ignored.
#pragma once

#include "platform/base/modules.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fails (ERROR_INVALID_PARAMETER) unless dwOSVersionInfoSize holds the record's size.
LUMO_BASE_API BOOL GetVersionExA(OSVERSIONINFOA* info);
