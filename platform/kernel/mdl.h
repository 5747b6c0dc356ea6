// Memory descriptor lists: how direct I/O hands a caller's buffer to a driver. Kernel and caller
// share one address space here, so the system address of a buffer is the buffer itself.
#pragma once

#include "platform/kernel/kernel_types.h"

constexpr CSHORT MDL_MAPPED_TO_SYSTEM_VA = 0x0001;
constexpr CSHORT MDL_PAGES_LOCKED = 0x0002;
constexpr CSHORT MDL_SOURCE_IS_NONPAGED_POOL = 0x0004;

struct MDL {
  MDL* Next;
  CSHORT Size;
  CSHORT MdlFlags;
  PVOID MappedSystemVa;
  PVOID StartVa;
  ULONG ByteCount;
  ULONG ByteOffset;
};
using PMDL = MDL*;

// The system address of the described buffer, mapping it on first use; null for a null MDL.
LUMO_KERNEL_API PVOID MmGetSystemAddressForMdl(PMDL mdl);

inline PVOID MmGetMdlVirtualAddress(const MDL* mdl) {
  return static_cast<char*>(mdl->StartVa) + mdl->ByteOffset;
}
inline ULONG MmGetMdlByteCount(const MDL* mdl) { return mdl->ByteCount; }
