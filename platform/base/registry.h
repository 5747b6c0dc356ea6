// The user's settings: HKEY_CURRENT_USER, kept in one REGEDIT4 hive file ($LUMO_HOME/HKCU.reg).
// Key and value names compare without case; every change is written at once, atomically.
// Thread-safe; other processes' changes are seen at the next call.
#pragma once

#include "platform/base/modules.h"

struct FILETIME;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access rights are accepted and not enforced, as on the platform the system was written for.
using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Results are ERROR_ codes: ERROR_FILE_NOT_FOUND for a missing key or value (and for reading
// under any root but HKEY_CURRENT_USER, where writing gives ERROR_ACCESS_DENIED), ERROR_MORE_DATA
// when the caller's buffer is too small (the size needed is returned), ERROR_INVALID_HANDLE,
// ERROR_KEY_DELETED for a handle whose key was deleted, ERROR_INVALID_PARAMETER, ERROR_CANTREAD
// when the hive file cannot be read, ERROR_CANTWRITE when it cannot be written, ERROR_BADDB when
// a hive file that does not parse could not be moved aside.
//
// Sub-key paths are names joined by "\"; a null or empty one names the key itself. Handles of
// opened keys are never reused while open.
LUMO_BASE_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                                   DWORD options, REGSAM access, void* security, PHKEY result,
                                   LPDWORD disposition);
LUMO_BASE_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access,
                                 PHKEY result);
LUMO_BASE_API LONG RegCloseKey(HKEY key);
// A null or empty name is the default value. A REG_SZ value reads back with its terminator
// whether or not it was written with one; a null `data` asks for the size alone.
LUMO_BASE_API LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                    LPBYTE data, LPDWORD dataSize);
LUMO_BASE_API LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                                  const BYTE* data, DWORD dataSize);
LUMO_BASE_API LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes the key with its whole subtree; an empty `subKey` deletes `key` itself, a null one is
// ERROR_INVALID_PARAMETER. HKEY_CURRENT_USER itself cannot be deleted (ERROR_ACCESS_DENIED).
LUMO_BASE_API LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Sub-keys in the order of their names without case, values in the order they were first
// written; ERROR_NO_MORE_ITEMS past the last. `nameSize` gives the buffer's size and returns the
// name's length without its terminator, or with ERROR_MORE_DATA the size the name needs. Keys
// carry no class and no time: those come back empty and zero.
LUMO_BASE_API LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize,
                                 LPDWORD reserved, LPSTR keyClass, LPDWORD classSize,
                                 FILETIME* lastWriteTime);
LUMO_BASE_API LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize,
                                 LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
