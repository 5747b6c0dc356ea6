// Movable global blocks, the process heap and virtual memory. A global block's handle is its own
// data pointer from the C allocator, so a Linux host may use and free it directly.
#pragma once

#include "platform/base/modules.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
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
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_NOCACHE = 0x200;

LUMO_BASE_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LUMO_BASE_API HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Null (ERROR_INVALID_HANDLE) for a block this layer did not allocate.
LUMO_BASE_API LPVOID GlobalLock(HGLOBAL block);
// Nonzero while the block is still locked.
LUMO_BASE_API BOOL GlobalUnlock(HGLOBAL block);
LUMO_BASE_API SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the block itself on failure.
LUMO_BASE_API HGLOBAL GlobalFree(HGLOBAL block);

LUMO_BASE_API HANDLE GetProcessHeap();
LUMO_BASE_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LUMO_BASE_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
LUMO_BASE_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
LUMO_BASE_API SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

// Whole pages, zero-filled.
LUMO_BASE_API LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect);
LUMO_BASE_API BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD type);
