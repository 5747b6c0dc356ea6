// The blocks the source shares with its application: the capability answers and the native
// transfer's picture it hands out, and the containers it is handed. A TWAIN 2 manager gives its
// memory functions (DAT_ENTRYPOINT), and its applications free and lock with them; without
// them the blocks are movable global blocks, as a TWAIN 1.x application treats them.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/base/types.h"
#include "platform/twain/twain_types.h"

namespace lumo::twain {

class SharedMemory {
 public:
  // `manager`: the entry point a TWAIN 2 manager gave, or null; it must outlive this.
  explicit SharedMemory(const TW_ENTRYPOINT* manager = nullptr) : manager_(manager) {}

  // Zero-filled; null when it cannot be had.
  TW_HANDLE Allocate(size_t bytes) const;
  void Free(TW_HANDLE block) const;
  // The bytes a block is known to hold: a movable global block tells its size, a block of
  // another allocator tells none.
  std::optional<size_t> KnownSize(TW_HANDLE block) const;

  // A block locked for the length of a scope.
  class Lock {
   public:
    Lock(const SharedMemory& memory, TW_HANDLE block);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    BYTE* data() const { return static_cast<BYTE*>(data_); }
    explicit operator bool() const { return data_ != nullptr; }

   private:
    const SharedMemory& memory_;
    TW_HANDLE block_;
    void* data_;
  };

 private:
  // The manager's functions, when it gave every one of them.
  bool ManagerAllocates() const;

  const TW_ENTRYPOINT* manager_;
};

}  // namespace lumo::twain
