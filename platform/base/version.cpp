// The default is the platform the system was written for, so its version checks take the path
// they took there; tests name another platform through the environment.
#include "platform/base/version.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

struct PlatformVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD platform;
  const char* servicePack;
};

constexpr PlatformVersion kWindows98SecondEdition = {4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS,
                                                     " A "};

// One decimal field that fits 32 bits, followed by `end`.
bool ParseField(const char** text, char end, DWORD* value) {
  // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge value, so the
  // first character must be a digit.
  const char* start = *text;
  if (*start < '0' || *start > '9') return false;
  errno = 0;
  char* stop = nullptr;
  const unsigned long long parsed = std::strtoull(start, &stop, 10);
  // errno catches values past 64 bits, the comparison those past 32. In "5.1.2600.2" the first
  // field stops at a dot, which is then stepped over; the last must stop at the terminator, which
  // is not.
  if (errno != 0 || parsed > 0xFFFFFFFFull || *stop != end) return false;
  *value = static_cast<DWORD>(parsed);
  *text = stop + (end == '\0' ? 0 : 1);
  return true;
}

bool ParseOverride(const char* text, PlatformVersion* version) {
  if (text == nullptr || *text == '\0') return false;
  // Fields go into a local first, so text that fails halfway leaves *version as it was. An
  // override carries no service pack text.
  PlatformVersion parsed{0, 0, 0, 0, ""};
  if (!ParseField(&text, '.', &parsed.major) || !ParseField(&text, '.', &parsed.minor) ||
      !ParseField(&text, '.', &parsed.build) || !ParseField(&text, '\0', &parsed.platform)) {
    return false;
  }
  *version = parsed;
  return true;
}

// 4.10.2222 packs as 0x04000000 | 0x000A0000 | 0x08AE. When a field is too wide for its bits the
// build is returned unpacked, since the parts would overlap.
DWORD ReportedBuildNumber(const PlatformVersion& version) {
  if (version.platform != VER_PLATFORM_WIN32_WINDOWS || version.build > 0xFFFF ||
      version.major > 0xFF || version.minor > 0xFF) {
    return version.build;
  }
  return (version.major << 24) | (version.minor << 16) | version.build;
}

}  // namespace
}  // namespace lumo::base

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  using namespace lumo::base;
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PlatformVersion version = kWindows98SecondEdition;
  // A missing or malformed value leaves the default in place, so the result needs no check.
  ParseOverride(std::getenv("LUMO_PLATFORM_VERSION"), &version);
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = ReportedBuildNumber(version);
  info->dwPlatformId = version.platform;
  std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  // At most 127 characters are copied over the 128 zeroed ones, which keeps the text terminated.
  std::strncpy(info->szCSDVersion, version.servicePack, sizeof(info->szCSDVersion) - 1);
  return TRUE;
}
