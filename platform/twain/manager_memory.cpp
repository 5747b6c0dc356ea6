/*
 * Tries the global-memory call first and falls back to the C heap, where a block's handle is its
 * address.
 */
#include "platform/twain/manager_memory.h"

#include <cstdlib>

#include "platform/base/memory.h"

namespace lumo::twain {

TW_HANDLE ManagerAllocate(TW_UINT32 size) { return std::calloc(1, size == 0 ? 1 : size); }

void ManagerFree(TW_HANDLE handle) {
  // GlobalFree returns null on success and the handle on failure.
  if (GlobalFree(handle) != nullptr) std::free(handle);
}

TW_MEMREF ManagerLock(TW_HANDLE handle) {
  void* data = GlobalLock(handle);
  return data != nullptr ? data : handle;
}

void ManagerUnlock(TW_HANDLE handle) { GlobalUnlock(handle); }

}  // namespace lumo::twain
