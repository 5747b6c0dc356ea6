// The pool is one arena reserved once and carved into blocks of a few size classes; freed blocks
// are kept for reuse, so steady I/O never reaches the C allocator. A block's 32-bit value is its
// offset in the arena, so the arena may lie anywhere: no low mapping is needed, which some hosts
// refuse and which the address sanitizer's shadow crowds.
#include "platform/kernel/pool.h"

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/faults.h"
#include "platform/kernel/kernel_test_api.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LUMO_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define LUMO_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define LUMO_POISON(address, size) ((void)(address), (void)(size))
#define LUMO_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace lumo::kernel {
namespace {

constexpr size_t kArenaSize = size_t{128} << 20;
static_assert(kArenaSize < 0xFFFFFFFF, "offsets in the arena are 32-bit values");
constexpr size_t kSmallestBlock = 64;
constexpr int kClassCount = 16;              // 64 bytes to 2 MB
constexpr uint32_t kLiveMagic = 0x4C4F4F50;  // "POOL"
constexpr uint32_t kFreeMagic = 0x45455246;  // "FREE"

struct BlockHeader {
  uint32_t magic;
  uint32_t sizeClass;
  uint32_t tag;
  uint32_t bytes;
};
static_assert(sizeof(BlockHeader) == 16);

struct FreeBlock {
  FreeBlock* next;
};

class Pool {
 public:
  Pool() {
    void* arena = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (arena == MAP_FAILED) return;
    base_ = static_cast<char*>(arena);
    LUMO_POISON(base_, kArenaSize);
  }

  void* Allocate(size_t bytes, ULONG tag) {
    if (base_ == nullptr || bytes > BlockCapacity(kClassCount - 1)) return nullptr;
    const int sizeClass = ClassFor(bytes);
    std::lock_guard lock(mutex_);
    char* block = TakeBlock(sizeClass);
    if (block == nullptr) return nullptr;
    LUMO_UNPOISON(block, sizeof(BlockHeader) + bytes);
    auto* header = reinterpret_cast<BlockHeader*>(block);
    *header = {kLiveMagic, static_cast<uint32_t>(sizeClass), tag, static_cast<uint32_t>(bytes)};
    ++liveByTag_[tag];
    return block + sizeof(BlockHeader);
  }

  void Free(void* address) {
    if (address == nullptr || !Contains(address)) return;
    char* block = static_cast<char*>(address) - sizeof(BlockHeader);
    std::lock_guard lock(mutex_);
    LUMO_UNPOISON(block, sizeof(BlockHeader) + sizeof(FreeBlock));
    auto* header = reinterpret_cast<BlockHeader*>(block);
    if (header->magic != kLiveMagic) return;  // not a block start, or freed twice
    header->magic = kFreeMagic;
    if (--liveByTag_[header->tag] == 0) liveByTag_.erase(header->tag);
    const uint32_t sizeClass = header->sizeClass;
    auto* free = reinterpret_cast<FreeBlock*>(block + sizeof(BlockHeader));
    free->next = freeLists_[sizeClass];
    freeLists_[sizeClass] = free;
    LUMO_POISON(block, BlockCapacity(sizeClass) + sizeof(BlockHeader));
  }

  bool Contains(const void* address) const {
    const char* p = static_cast<const char*>(address);
    return base_ != nullptr && p >= base_ && p < base_ + kArenaSize;
  }

  // Every block starts with its header, so no block address is the arena's start: offset 0 is
  // free to mean null.
  ULONG ValueOf(const void* address) const {
    if (address == nullptr) return 0;
    if (!Contains(address) || address == base_) return kNotPoolAddress;
    return static_cast<ULONG>(static_cast<const char*>(address) - base_);
  }
  void* AddressOf(ULONG value) const {
    if (base_ == nullptr || value == 0 || value >= kArenaSize) return nullptr;
    return base_ + value;
  }

  int LiveBlocks(ULONG tag) {
    std::lock_guard lock(mutex_);
    auto it = liveByTag_.find(tag);
    return it == liveByTag_.end() ? 0 : it->second;
  }

 private:
  static size_t BlockCapacity(int sizeClass) { return kSmallestBlock << sizeClass; }

  static int ClassFor(size_t bytes) {
    int sizeClass = 0;
    while (BlockCapacity(sizeClass) < bytes) ++sizeClass;
    return sizeClass;
  }

  char* TakeBlock(int sizeClass) {
    if (FreeBlock* free = freeLists_[sizeClass]) {
      LUMO_UNPOISON(free, sizeof(FreeBlock));
      freeLists_[sizeClass] = free->next;
      return reinterpret_cast<char*>(free) - sizeof(BlockHeader);
    }
    const size_t needed = sizeof(BlockHeader) + BlockCapacity(sizeClass);
    if (kArenaSize - used_ < needed) return nullptr;
    char* block = base_ + used_;
    used_ += needed;
    return block;
  }

  char* base_ = nullptr;
  size_t used_ = 0;
  std::mutex mutex_;
  FreeBlock* freeLists_[kClassCount] = {};
  std::map<ULONG, int> liveByTag_;
};

// Never destroyed: bus threads may still free blocks while the process exits.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

int PoolBlocksInUse(ULONG tag) { return ThePool().LiveBlocks(tag); }

}  // namespace lumo::kernel

PVOID ExAllocatePoolWithTag(POOL_TYPE, SIZE_T bytes, ULONG tag) {
  if (lumo::base::ConsumeAllocationFailure()) return nullptr;
  return lumo::kernel::ThePool().Allocate(bytes, tag);
}

void ExFreePool(PVOID block) { lumo::kernel::ThePool().Free(block); }

ULONG PoolAddressValue(const void* address) { return lumo::kernel::ThePool().ValueOf(address); }

PVOID PoolAddressFromValue(ULONG value) { return lumo::kernel::ThePool().AddressOf(value); }
