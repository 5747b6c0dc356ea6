// Blocks come from the C allocator and a side table keeps each block's exact size and lock
// count, so a block handed out can be freed with free() by a host that knows nothing of us,
// and a pointer we never handed out is refused instead of corrupting the allocator.
#include "platform/base/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/base/faults.h"
#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

// The platform's sizes were 32-bit: a larger request cannot be a real one.
constexpr SIZE_T kLargestBlock = 0xFFFFFFFF;

void* FailAllocation() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

class BlockTable {
 public:
  void* Allocate(SIZE_T bytes, bool zero) {
    if (bytes > kLargestBlock || ConsumeAllocationFailure()) return FailAllocation();
    // A zero-byte block still needs an address of its own.
    const SIZE_T real = bytes == 0 ? 1 : bytes;
    void* block = zero ? std::calloc(1, real) : std::malloc(real);
    if (block == nullptr) return FailAllocation();
    try {
      std::lock_guard lock(mutex_);
      blocks_.insert_or_assign(block, Record{bytes, 0});
    } catch (...) {
      std::free(block);
      return FailAllocation();
    }
    return block;
  }

  // `mayMoveLocked`: a locked block may still move (the caller holds no pointer into it).
  void* Reallocate(void* block, SIZE_T bytes, bool zero, bool mayMoveLocked) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (bytes > kLargestBlock || ConsumeAllocationFailure()) return FailAllocation();
    Record record = found->second;
    if (bytes <= record.size) {  // shrinking never moves
      found->second.size = bytes;
      return block;
    }
    if (record.locks > 0 && !mayMoveLocked) return FailAllocation();
    void* moved = std::realloc(block, bytes);
    if (moved == nullptr) return FailAllocation();
    if (zero) std::memset(static_cast<char*>(moved) + record.size, 0, bytes - record.size);
    auto node = blocks_.extract(found);
    node.key() = moved;
    node.mapped().size = bytes;
    blocks_.insert(std::move(node));
    return moved;
  }

  bool Free(void* block) {
    {
      std::lock_guard lock(mutex_);
      if (blocks_.erase(block) == 0) return false;
    }
    std::free(block);
    return true;
  }

  bool Size(const void* block, SIZE_T* size) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) return false;
    *size = found->second.size;
    return true;
  }

  bool Lock(const void* block) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) return false;
    ++found->second.locks;
    return true;
  }

  // The locks held before this unlock (none for an unknown block).
  std::optional<DWORD> Unlock(const void* block) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) return std::nullopt;
    const DWORD held = found->second.locks;
    if (held > 0) --found->second.locks;
    return held;
  }

 private:
  struct Record {
    SIZE_T size;
    DWORD locks;
  };
  std::mutex mutex_;
  std::unordered_map<const void*, Record> blocks_;
};

// Never destroyed: a host may free its blocks while the process exits.
BlockTable& GlobalBlocks() {
  static BlockTable* table = new BlockTable;
  return *table;
}

BlockTable& HeapBlocks() {
  static BlockTable* table = new BlockTable;
  return *table;
}

int processHeap;  // its address is the process heap's handle

bool IsProcessHeap(HANDLE heap) {
  if (heap == &processHeap) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// Reserved regions of virtual memory by base address.
struct Regions {
  std::mutex mutex;
  std::map<uintptr_t, SIZE_T> byBase;
};

Regions& TheRegions() {
  static Regions* regions = new Regions;
  return *regions;
}

SIZE_T PageSize() { return static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)); }

bool ProtectionFor(DWORD protect, int* prot) {
  switch (protect & ~PAGE_NOCACHE) {
    case PAGE_NOACCESS:
      *prot = PROT_NONE;
      return true;
    case PAGE_READONLY:
      *prot = PROT_READ;
      return true;
    case PAGE_READWRITE:
      *prot = PROT_READ | PROT_WRITE;
      return true;
    default:
      return false;
  }
}

// The page-aligned range [*first, *end) covering `bytes` from `address` inside a known region
// (bytes 0: the whole region from its base); false when it leaves every region.
bool RangeInRegion(const Regions& regions, uintptr_t address, SIZE_T bytes, uintptr_t* first,
                   uintptr_t* end) {
  auto region = regions.byBase.upper_bound(address);
  if (region == regions.byBase.begin()) return false;
  --region;
  const uintptr_t base = region->first;
  const uintptr_t limit = base + region->second;
  if (address >= limit) return false;
  if (bytes == 0) {
    if (address != base) return false;
    *first = base;
    *end = limit;
    return true;
  }
  const SIZE_T page = PageSize();
  *first = address / page * page;
  if (bytes > limit - address) return false;
  *end = (address + bytes + page - 1) / page * page;
  return true;
}

}  // namespace
}  // namespace lumo::base

using namespace lumo::base;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  return GlobalBlocks().Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  if ((flags & GMEM_MODIFY) != 0) {  // attributes only; ours never change
    SIZE_T size;
    if (GlobalBlocks().Size(block, &size)) return block;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return GlobalBlocks().Reallocate(block, bytes, (flags & GMEM_ZEROINIT) != 0,
                                   (flags & GMEM_MOVEABLE) != 0);
}

LPVOID GlobalLock(HGLOBAL block) {
  if (GlobalBlocks().Lock(block)) return block;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

BOOL GlobalUnlock(HGLOBAL block) {
  const std::optional<DWORD> held = GlobalBlocks().Unlock(block);
  if (!held) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (*held > 1) return TRUE;
  SetLastError(*held == 1 ? ERROR_SUCCESS : ERROR_NOT_LOCKED);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
  SIZE_T size;
  if (GlobalBlocks().Size(block, &size)) return size;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block == nullptr || GlobalBlocks().Free(block)) return nullptr;
  SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

HANDLE GetProcessHeap() { return &processHeap; }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (!IsProcessHeap(heap)) return nullptr;
  return HeapBlocks().Allocate(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  if (!IsProcessHeap(heap)) return nullptr;
  return HeapBlocks().Reallocate(block, bytes, (flags & HEAP_ZERO_MEMORY) != 0, true);
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (!IsProcessHeap(heap)) return FALSE;
  if (block == nullptr || HeapBlocks().Free(block)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

SIZE_T HeapSize(HANDLE heap, DWORD, LPCVOID block) {
  constexpr SIZE_T kFailed = static_cast<SIZE_T>(-1);
  if (!IsProcessHeap(heap)) return kFailed;
  SIZE_T size;
  if (HeapBlocks().Size(block, &size)) return size;
  SetLastError(ERROR_INVALID_PARAMETER);
  return kFailed;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect) {
  int prot;
  const bool commit = (type & MEM_COMMIT) != 0;
  if (bytes == 0 || bytes > kLargestBlock || (type & ~(MEM_COMMIT | MEM_RESERVE)) != 0 ||
      (type & (MEM_COMMIT | MEM_RESERVE)) == 0 || !ProtectionFor(protect, &prot)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (ConsumeAllocationFailure()) return FailAllocation();
  Regions& regions = TheRegions();
  std::lock_guard lock(regions.mutex);
  if (address != nullptr) {
    uintptr_t first;
    uintptr_t end;
    if (!commit ||
        !RangeInRegion(regions, reinterpret_cast<uintptr_t>(address), bytes, &first, &end)) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return nullptr;
    }
    // Pages already committed keep their contents.
    if (mprotect(reinterpret_cast<void*>(first), end - first, prot) != 0) return FailAllocation();
    return reinterpret_cast<void*>(first);
  }
  const SIZE_T page = PageSize();
  const SIZE_T size = (bytes + page - 1) / page * page;
  void* base = mmap(nullptr, size, commit ? prot : PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | (commit ? 0 : MAP_NORESERVE), -1, 0);
  if (base == MAP_FAILED) return FailAllocation();
  try {
    regions.byBase.emplace(reinterpret_cast<uintptr_t>(base), size);
  } catch (...) {
    munmap(base, size);
    return FailAllocation();
  }
  return base;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD type) {
  Regions& regions = TheRegions();
  std::lock_guard lock(regions.mutex);
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (type == MEM_RELEASE) {
    auto region = regions.byBase.find(at);
    if (bytes != 0 || region == regions.byBase.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    munmap(address, region->second);
    regions.byBase.erase(region);
    return TRUE;
  }
  uintptr_t first;
  uintptr_t end;
  if (type != MEM_DECOMMIT || !RangeInRegion(regions, at, bytes, &first, &end)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Fresh inaccessible pages in place of the old ones: committed again, they read as zero.
  if (mmap(reinterpret_cast<void*>(first), end - first, PROT_NONE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) == MAP_FAILED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
