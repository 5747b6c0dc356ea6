/*
 * Queries one registry value straight into a DWORD and accepts it only when the call succeeds and
 * both type and length match.
 */
#include "integrations/client/registry_number.h"

namespace lumo::capture {

std::optional<DWORD> ReadRegistryNumber(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

}  // namespace lumo::capture
