/*
 * Allocates, frees and locks blocks through the manager's memory functions when it gave all four,
 * and through global memory otherwise. The choice is made anew on every call, so the entry point
 * must not change while a block or a Lock is alive.
 */
#include "twain/shared_memory.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/last_error.h"
#include "platform/base/memory.h"

namespace lumo::twain {

bool SharedMemory::ManagerAllocates() const {
  return manager_ != nullptr && manager_->DSM_MemAllocate != nullptr &&
         manager_->DSM_MemFree != nullptr && manager_->DSM_MemLock != nullptr &&
         manager_->DSM_MemUnlock != nullptr;
}

TW_HANDLE SharedMemory::Allocate(size_t bytes) const {
  if (!ManagerAllocates()) return GlobalAlloc(GHND, bytes);
  // The manager takes a 32-bit size; a larger one would be cut short by the cast.
  if (bytes > UINT32_MAX) return nullptr;
  TW_HANDLE block = manager_->DSM_MemAllocate(static_cast<TW_UINT32>(bytes));
  // The manager promises no zero fill.
  if (block != nullptr) {
    if (void* data = manager_->DSM_MemLock(block)) {
      std::fill_n(static_cast<BYTE*>(data), bytes, BYTE{0});
      manager_->DSM_MemUnlock(block);
    } else {
      // A block that cannot be locked cannot be zeroed, so it is given back and the caller gets
      // null.
      manager_->DSM_MemFree(block);
      block = nullptr;
    }
  }
  return block;
}

void SharedMemory::Free(TW_HANDLE block) const {
  if (block == nullptr) return;
  if (ManagerAllocates()) {
    manager_->DSM_MemFree(block);
  } else {
    GlobalFree(block);
  }
}

std::optional<size_t> SharedMemory::KnownSize(TW_HANDLE block) const {
  // Cleared first, so that an old error is not mistaken for one from GlobalSize.
  SetLastError(ERROR_SUCCESS);
  const SIZE_T size = GlobalSize(block);
  if (size == 0 && GetLastError() == ERROR_INVALID_HANDLE && ManagerAllocates())
    return std::nullopt;
  return size;
}

SharedMemory::Lock::Lock(const SharedMemory& memory, TW_HANDLE block)
    : memory_(memory),
      block_(block),
      data_(block == nullptr            ? nullptr
            : memory.ManagerAllocates() ? memory.manager_->DSM_MemLock(block)
                                        : GlobalLock(block)) {}

SharedMemory::Lock::~Lock() {
  if (data_ == nullptr) return;
  if (memory_.ManagerAllocates()) {
    memory_.manager_->DSM_MemUnlock(block_);
  } else {
    GlobalUnlock(block_);
  }
}

}  // namespace lumo::twain
