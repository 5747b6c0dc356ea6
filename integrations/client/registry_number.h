// A number in the settings as the libraries read one: a REG_DWORD of exactly four bytes.
#pragma once

#include <optional>

#include "platform/base/registry.h"

namespace lumo::capture {

// Empty when the value is missing or of another type or size.
std::optional<DWORD> ReadRegistryNumber(HKEY key, const char* name);

}  // namespace lumo::capture
