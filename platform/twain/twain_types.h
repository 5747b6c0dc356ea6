// TWAIN data types and structures, declared from their published layouts: 2-byte packing,
// pointers and handles pointer-sized as on 64-bit hosts, every other field at its given offset.
// The 1.x set, and the few TWAIN 2 records a manager and a source on Linux exchange (the
// manager's entry point and memory functions, the application's callback).
#pragma once

#include <cstddef>
#include <cstdint>

using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;
using TW_UINTPTR = uintptr_t;
using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];

// Declared ahead because the entry point types take pointers to it before the packed definition.
struct TW_IDENTITY;

// The entry points: the source manager's, which applications and sources call, and a source's.
using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
using DSENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data);
// The manager's memory functions (TWAIN 2), for the blocks a source and its application share.
using DSM_MEMALLOCATE = TW_HANDLE (*)(TW_UINT32 size);
using DSM_MEMFREE = void (*)(TW_HANDLE handle);
using DSM_MEMLOCK = TW_MEMREF (*)(TW_HANDLE handle);
using DSM_MEMUNLOCK = void (*)(TW_HANDLE handle);

#pragma pack(push, 2)

// A signed whole part plus Frac / 65536: 1.5 is Whole 1 and Frac 32768, while -0.5 is Whole -1 and
// Frac 32768, as the fraction is added even to negative numbers.
struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
};

// The 2-byte packing matters here: SupportedGroups sits at offset 50, where natural alignment
// would move it to 52 and shift all the names after it.
struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
};

struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};

// Six bytes, with Reserved straight after Count; natural alignment would make it eight.
struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};

// `pEvent` points to the platform's message (a MSG in TwainClient::ProcessEvents). TWMessage
// travels back: the caller sets MSG_NULL and reads a notification from it afterwards.
struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
};

// The handle starts at offset 4, not 8, so it is not naturally aligned on a 64-bit host.
struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
};

// Containers: the item list runs on past the declared first item.
struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};

// ItemList starts at offset 14, but sizeof is 16 because of a padding byte. Size a block from the
// offset: three TW_UINT16 items need 14 + 6 = 20 bytes, not 16 + 6.
struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8 ItemList[1];
};

// As in TW_ENUMERATION, count from the list's offset, 6, and not from sizeof, 8: four TW_UINT16
// items take 6 + 8 = 14 bytes.
struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
};

// Each value has a 32-bit slot whatever ItemType says, so the size stays 2 + 5 * 4 = 22 bytes.
struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
};

struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
};

struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  // Eight slots whatever SamplesPerPixel is; they fill offsets 18 to 33 and put BitsPerPixel at
  // 34.
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
};

struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
};

struct TW_MEMORY {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
};

// Memory follows one 2-byte and six 4-byte fields, at 2 + 24 = 26. With 8-byte pointers the whole
// record is 42 bytes.
struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
};

struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
};

struct TW_ELEMENT8 {
  TW_UINT8 Index;
  TW_UINT8 Channel1;
  TW_UINT8 Channel2;
  TW_UINT8 Channel3;
};

// The table has its full 256 entries however small NumColors is: 4 + 256 * 4 = 1028 bytes.
struct TW_PALETTE8 {
  TW_UINT16 NumColors;
  TW_UINT16 PaletteType;
  TW_ELEMENT8 Colors[256];
};

// TWAIN 2: what the manager tells a source (DAT_ENTRYPOINT / MSG_SET before MSG_OPENDS) and an
// application (MSG_GET).
struct TW_ENTRYPOINT {
  // Four bytes only, so the function pointers begin at offset 4 and the record is 4 + 5 * 8 = 44
  // bytes with 8-byte pointers.
  TW_UINT32 Size;
  DSMENTRYPROC DSM_Entry;
  DSM_MEMALLOCATE DSM_MemAllocate;
  DSM_MEMFREE DSM_MemFree;
  DSM_MEMLOCK DSM_MemLock;
  DSM_MEMUNLOCK DSM_MemUnlock;
};

// The application's callback for notifications (DAT_CALLBACK, DAT_CALLBACK2 /
// MSG_REGISTER_CALLBACK): the manager calls CallBackProc as a DSMENTRYPROC with RefCon as its data.
struct TW_CALLBACK {
  TW_MEMREF CallBackProc;
  // 32 bits wide, so it cannot hold a 64-bit pointer; TW_CALLBACK2 has a pointer-sized RefCon for
  // that.
  TW_UINT32 RefCon;
  TW_INT16 Message;
};

struct TW_CALLBACK2 {
  TW_MEMREF CallBackProc;
  TW_UINTPTR RefCon;
  TW_INT16 Message;
};

#pragma pack(pop)

// The checks from here on stop the build when a field or the packing changes. Both sides of a call
// read the same bytes at these offsets, so a mismatch would otherwise show up as garbled fields at
// run time.
static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_VERSION) == 42 && offsetof(TW_VERSION, Info) == 8);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(offsetof(TW_IDENTITY, Version) == 4 && offsetof(TW_IDENTITY, ProtocolMajor) == 46 &&
              offsetof(TW_IDENTITY, SupportedGroups) == 50 &&
              offsetof(TW_IDENTITY, Manufacturer) == 54 &&
              offsetof(TW_IDENTITY, ProductFamily) == 88 &&
              offsetof(TW_IDENTITY, ProductName) == 122);
static_assert(sizeof(TW_USERINTERFACE) == 4 + sizeof(void*) &&
              offsetof(TW_USERINTERFACE, hParent) == 4);
static_assert(sizeof(TW_PENDINGXFERS) == 6 && offsetof(TW_PENDINGXFERS, Reserved) == 2);
static_assert(sizeof(TW_STATUS) == 4);
// The literal 8 holds with 8-byte pointers alone, so this line also rejects a 32-bit build.
static_assert(sizeof(TW_EVENT) == sizeof(void*) + 2 && offsetof(TW_EVENT, TWMessage) == 8);
static_assert(sizeof(TW_CAPABILITY) == 4 + sizeof(void*) &&
              offsetof(TW_CAPABILITY, hContainer) == 4);
static_assert(sizeof(TW_ONEVALUE) == 6 && offsetof(TW_ONEVALUE, Item) == 2);
// 14 bytes of fields and one of list make 15, rounded up to 16 by the 2-byte alignment.
static_assert(offsetof(TW_ENUMERATION, NumItems) == 2 &&
              offsetof(TW_ENUMERATION, CurrentIndex) == 6 &&
              offsetof(TW_ENUMERATION, DefaultIndex) == 10 &&
              offsetof(TW_ENUMERATION, ItemList) == 14 && sizeof(TW_ENUMERATION) == 16);
static_assert(offsetof(TW_ARRAY, NumItems) == 2 && offsetof(TW_ARRAY, ItemList) == 6 &&
              sizeof(TW_ARRAY) == 8);
static_assert(sizeof(TW_RANGE) == 22 && offsetof(TW_RANGE, CurrentValue) == 18);
static_assert(sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_IMAGEINFO) == 42 && offsetof(TW_IMAGEINFO, SamplesPerPixel) == 16 &&
              offsetof(TW_IMAGEINFO, BitsPerSample) == 18 &&
              offsetof(TW_IMAGEINFO, BitsPerPixel) == 34 &&
              offsetof(TW_IMAGEINFO, Compression) == 40);
static_assert(sizeof(TW_IMAGELAYOUT) == 28 && offsetof(TW_IMAGELAYOUT, DocumentNumber) == 16);
static_assert(sizeof(TW_SETUPMEMXFER) == 12);
static_assert(sizeof(TW_MEMORY) == 8 + sizeof(void*) && offsetof(TW_MEMORY, TheMem) == 8);
static_assert(offsetof(TW_IMAGEMEMXFER, BytesPerRow) == 2 &&
              offsetof(TW_IMAGEMEMXFER, BytesWritten) == 22 &&
              offsetof(TW_IMAGEMEMXFER, Memory) == 26 &&
              sizeof(TW_IMAGEMEMXFER) == 26 + sizeof(TW_MEMORY));
static_assert(sizeof(TW_SETUPFILEXFER) == 260 && offsetof(TW_SETUPFILEXFER, Format) == 256);
static_assert(sizeof(TW_ELEMENT8) == 4 && sizeof(TW_PALETTE8) == 1028);

static_assert(sizeof(TW_ENTRYPOINT) == 4 + 5 * sizeof(void*) &&
              offsetof(TW_ENTRYPOINT, DSM_Entry) == 4 &&
              offsetof(TW_ENTRYPOINT, DSM_MemUnlock) == 4 + 4 * sizeof(void*));
static_assert(sizeof(TW_CALLBACK) == sizeof(void*) + 6 &&
              offsetof(TW_CALLBACK, Message) == sizeof(void*) + 4);
static_assert(sizeof(TW_CALLBACK2) == 2 * sizeof(void*) + 2 &&
              offsetof(TW_CALLBACK2, Message) == 2 * sizeof(void*));
