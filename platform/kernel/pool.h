// The executive pool. Every block lives in one arena smaller than 4 GB, so a pool block is named
// by a 32-bit value (its offset in the arena) and fits the 32-bit fields of the USB structures,
// as a pool address did on the original platform, wherever the host maps the arena.
#pragma once

#include "platform/kernel/kernel_types.h"

enum POOL_TYPE : int32_t {
  NonPagedPool = 0,
  PagedPool = 1,
};

// Null when the pool is exhausted or an allocation failure was injected for tests
// (lumo::base::FailNextAllocations). The contents are not cleared.
LUMO_KERNEL_API PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag);
LUMO_KERNEL_API void ExFreePool(PVOID block);

// The tag as the platform writes it: the first character in the lowest byte.
constexpr ULONG PoolTag(const char (&text)[5]) {
  return static_cast<ULONG>(static_cast<UCHAR>(text[0])) |
         static_cast<ULONG>(static_cast<UCHAR>(text[1])) << 8 |
         static_cast<ULONG>(static_cast<UCHAR>(text[2])) << 16 |
         static_cast<ULONG>(static_cast<UCHAR>(text[3])) << 24;
}

// The 32-bit value of a pool address: 0 for null, kNotPoolAddress for an address outside the
// pool (which no value maps back to). Values are not addresses.
constexpr ULONG kNotPoolAddress = 0xFFFFFFFF;
LUMO_KERNEL_API ULONG PoolAddressValue(const void* address);
// The pool address of a 32-bit value, or null.
LUMO_KERNEL_API PVOID PoolAddressFromValue(ULONG value);
