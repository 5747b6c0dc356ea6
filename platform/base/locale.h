// The user's locale, derived from LC_ALL, LC_MESSAGES and LANG.
#pragma once

#include "platform/base/modules.h"

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;

// Copies the item with its terminator and returns the characters copied, the terminator
// included; with size 0 returns the size needed. 0 on failure (ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER).
LUMO_BASE_API int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
