// Our stand-in for the flat-thunk services that join a 16-bit library to its 32-bit half. The
// 32-bit half registers its table of entry points under the name of the 16-bit half's thunk
// data; the 16-bit half connects by the same names and calls the entries by index. Here both
// halves are native code, so pointers and handles cross unchanged: only the records the two
// halves declare differently still need translating, and that is the 32-bit half's work.
#pragma once

#include "platform/base/modules.h"

// Attach and detach notifications, as a library's entry point receives them.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// A 16:16 address as the 16-bit half passes it; already a flat pointer here.
using SEGPTR = void*;

// The 32-bit half's thunk data: its entry points, in the order the 16-bit half calls them by.
struct ThunkData32 {
  DWORD entryCount;
  const FARPROC* entries;
};

// The 16-bit half's thunk data, filled by ThunkConnect16.
struct ThunkData16 {
  const ThunkData32* table;  // the connected 32-bit half's, null while not connected
  HMODULE module32;          // the reference held on the 32-bit library while connected
};

// Attach: registers `thunkData` under `thunkDataName` for the pair of modules named; fails when
// that name is already registered (ERROR_ALREADY_EXISTS) or an argument is missing
// (ERROR_INVALID_PARAMETER). Detach: withdraws the registration; fails when there is none.
// Other notifications succeed and change nothing.
LUMO_BASE_API BOOL ThunkConnect32(const ThunkData32* thunkData, LPCSTR thunkDataName,
                                  LPCSTR module16, LPCSTR module32, HINSTANCE instance,
                                  DWORD reason);
// Attach: connects `thunkData` to the 32-bit half registered under `thunkDataName`, loading
// `module32` with LoadLibraryA first when none is registered yet, and holds a reference on that
// library until detach. Fails when no half registers (ERROR_MOD_NOT_FOUND) or the registered
// one was made for other module names (ERROR_INVALID_PARAMETER). Detach: drops the reference.
LUMO_BASE_API BOOL ThunkConnect16(ThunkData16* thunkData, LPCSTR thunkDataName, LPCSTR module16,
                                  LPCSTR module32, HINSTANCE instance, DWORD reason);

// Bracket every call from the 16-bit half into 32-bit code. Nothing needs releasing here; they
// only count the nesting.
LUMO_BASE_API void K32Thk1632Prolog();
LUMO_BASE_API void K32Thk1632Epilog();

// Flat pointers for 16:16 addresses, for the duration of a call: the identity here.
LUMO_BASE_API LPVOID MapSLFix(SEGPTR address);
LUMO_BASE_API void UnMapSLFixArray(DWORD count, SEGPTR* addresses);

// Only windows cross between the two halves here.
enum WOW_HANDLE_TYPE {
  WOW_TYPE_HWND = 0,
};
// The 32-bit handle of a 16-bit one. Window handles keep their slot in the low word, which
// names the window by itself, so the value is carried over unchanged.
LUMO_BASE_API HANDLE WOWHandle32(WORD handle, WOW_HANDLE_TYPE type);

namespace lumo::base {
// Fault injection: the next `count` attaching ThunkConnect32 calls fail
// (ERROR_GEN_FAILURE), whichever thread makes them; 0 clears it.
__attribute__((visibility("default"))) void FailNextThunkConnects(int count);
// The calling thread's prologs not yet closed by their epilog.
__attribute__((visibility("default"))) int ThunkNesting();
}  // namespace lumo::base
