// The basic types of the driver model, declared from their published sizes, and the export
// attribute of this layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

#define LUMO_KERNEL_API extern "C" __attribute__((visibility("default")))

using UCHAR = uint8_t;
using USHORT = uint16_t;
using CCHAR = int8_t;
using CSHORT = int16_t;
using ULONGLONG = uint64_t;
using LONGLONG = int64_t;
using BOOLEAN = uint8_t;
using ULONG_PTR = uintptr_t;
using PVOID = void*;
using PUCHAR = UCHAR*;
using PUSHORT = USHORT*;
using PULONG = ULONG*;
// Wide text of the driver model is UTF-16.
using WCHAR = char16_t;
using PWCHAR = WCHAR*;
using PCWSTR = const WCHAR*;
using NTSTATUS = int32_t;
using KPROCESSOR_MODE = CCHAR;

union LARGE_INTEGER {
  struct {
    ULONG LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

struct UNICODE_STRING {
  USHORT Length;         // bytes, without a terminator
  USHORT MaximumLength;  // bytes
  PWCHAR Buffer;
};
using PUNICODE_STRING = UNICODE_STRING*;
using PCUNICODE_STRING = const UNICODE_STRING*;

struct LIST_ENTRY {
  LIST_ENTRY* Flink;
  LIST_ENTRY* Blink;
};
using PLIST_ENTRY = LIST_ENTRY*;

constexpr KPROCESSOR_MODE KernelMode = 0;
constexpr KPROCESSOR_MODE UserMode = 1;

// Points `target` at `source` (terminated); a null source gives the empty string.
LUMO_KERNEL_API void RtlInitUnicodeString(PUNICODE_STRING target, PCWSTR source);
