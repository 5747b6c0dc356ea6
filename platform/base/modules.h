// Loading libraries and binding their exports.
#pragma once

#include "platform/base/types.h"

constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

#define LUMO_BASE_API extern "C" __attribute__((visibility("default")))

// A name without a folder is searched in the program's folder, the current folder and then the
// folder of the platform libraries (lib/lumo). A library's own dependencies are always found next
// to it first. Returns null (ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT) when it does not load.
LUMO_BASE_API HMODULE LoadLibraryA(LPCSTR fileName);
LUMO_BASE_API HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
// Drops one reference; the library is unloaded with its last.
LUMO_BASE_API BOOL FreeLibrary(HMODULE module);
// Called by a library while it attaches (from its constructors), as a DllMain answering FALSE:
// the LoadLibraryA loading it unloads it again and fails (ERROR_DLL_INIT_FAILED). A library a
// host opened with dlopen itself cannot be refused this way and stays loaded.
LUMO_BASE_API void LumoRefuseLoad(HMODULE module);
// By name, or by ordinal when the high bits of `procName` are zero.
LUMO_BASE_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// The module's file (null: the program's). Returns the length written without the terminator;
// a name cut short to fit is still terminated and returns `size` (ERROR_INSUFFICIENT_BUFFER).
// A handle of a module that has been unloaded fails (ERROR_INVALID_HANDLE) in every call.
LUMO_BASE_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// An already loaded module by file name (null: the program, which has no table).
LUMO_BASE_API HMODULE GetModuleHandleA(LPCSTR moduleName);

namespace lumo::base {
// The folder holding the platform libraries (and the deliverables beside them), with no
// trailing separator.
__attribute__((visibility("default"))) const char* PlatformLibraryFolder();
}  // namespace lumo::base
