// Movable global blocks, the process heap and virtual memory. A global block's handle is its own
// data pointer from the C allocator, so a Linux host may use and free it directly. Every
// allocation may be made to fail (faults.h); a failed one returns null with
// ERROR_NOT_ENOUGH_MEMORY.
#pragma once

#include "platform/base/modules.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_DECOMMIT = 0x4000;
constexpr DWORD MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_NOCACHE = 0x200;

constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// Zero-byte blocks are valid blocks of size 0.
LUMO_BASE_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Returns the block's new handle (it may move unless it is locked and GMEM_MOVEABLE is not
// given); on failure null, and the old block stays as it was. GMEM_ZEROINIT clears what grows.
LUMO_BASE_API HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Null (ERROR_INVALID_HANDLE) for a block this layer did not allocate.
LUMO_BASE_API LPVOID GlobalLock(HGLOBAL block);
// Nonzero while the block is still locked; FALSE with error 0 when the last lock went,
// ERROR_NOT_LOCKED when there was none.
LUMO_BASE_API BOOL GlobalUnlock(HGLOBAL block);
// The exact size asked for; 0 (ERROR_INVALID_HANDLE) for an unknown block.
LUMO_BASE_API SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the block itself on failure (an unknown block is left alone).
LUMO_BASE_API HGLOBAL GlobalFree(HGLOBAL block);

LUMO_BASE_API HANDLE GetProcessHeap();
LUMO_BASE_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LUMO_BASE_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
LUMO_BASE_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// (SIZE_T)-1 for a block of another heap or none.
LUMO_BASE_API SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

// Whole pages, zero-filled. A null address reserves (and with MEM_COMMIT commits) a new region;
// an address inside a region commits those pages. Executable pages are not offered.
LUMO_BASE_API LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect);
// MEM_RELEASE takes a region's base and size 0 and frees the whole region; MEM_DECOMMIT returns
// pages of a region (size 0: all of it), which read as zero when committed again.
LUMO_BASE_API BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD type);
