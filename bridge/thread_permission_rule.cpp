#include "bridge/thread_permission_rule.h"

#include "colour/lumoclr.h"

namespace lumo::bridge {

bool PlatformGrantsThreadPermission(const OSVERSIONINFOA& version, int32_t cfaType) {
  constexpr DWORD kLastBuildWithout = 1690;
  // The family's build field carries major and minor in its high word, compared as it is.
  return (version.dwPlatformId & VER_PLATFORM_WIN32_WINDOWS) != 0 && version.dwMajorVersion == 4 &&
         version.dwMinorVersion == 10 && version.dwBuildNumber > kLastBuildWithout &&
         cfaType == kCfaTypeLumaChroma;
}

}  // namespace lumo::bridge
