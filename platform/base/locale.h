// The user's locale, derived from LC_ALL, LC_MESSAGES and LANG (the first that is set and not
// empty), read again at every call. A locale we do not know answers as en_US does.
#pragma once

#include "platform/base/modules.h"

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// Copies the item with its terminator and returns the characters copied, the terminator
// included; with size 0 returns the size needed. 0 on failure: ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_FLAGS for another item, ERROR_INVALID_PARAMETER for a locale id we do not know
// or a bad buffer. The default locales (user, system, neutral) are the environment's.
LUMO_BASE_API int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
