// The user's settings: HKEY_CURRENT_USER, kept in one REGEDIT4 hive file ($LUMO_HOME/HKCU.reg).
// Key and value names compare without case; every change is written at once, atomically.
#pragma once

#include "platform/base/modules.h"

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Results are ERROR_ codes: ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA
// when the caller's buffer is too small (the size needed is returned), ERROR_INVALID_HANDLE,
// ERROR_CANTWRITE when the hive cannot be written.
LUMO_BASE_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                                   DWORD options, REGSAM access, void* security, PHKEY result,
                                   LPDWORD disposition);
LUMO_BASE_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access,
                                 PHKEY result);
LUMO_BASE_API LONG RegCloseKey(HKEY key);
// A REG_SZ value reads back with its terminator whether or not it was written with one.
LUMO_BASE_API LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                    LPBYTE data, LPDWORD dataSize);
LUMO_BASE_API LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                                  const BYTE* data, DWORD dataSize);
LUMO_BASE_API LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes the key with its whole subtree.
LUMO_BASE_API LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LUMO_BASE_API LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize,
                                 LPDWORD reserved, LPSTR keyClass, LPDWORD classSize,
                                 void* lastWriteTime);
LUMO_BASE_API LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize,
                                 LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
