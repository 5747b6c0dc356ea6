// The memory functions the manager gives TWAIN 2 parties through DAT_ENTRYPOINT. The blocks it
// hands out are movable global blocks, so a Windows-style application may free them with
// GlobalFree and a Linux one with free(); a block it did not hand out is taken to be the C
// allocator's, locked by identity and freed with free(), as the manager on Linux treats every
// block.
#pragma once

#include "platform/twain/twain_types.h"

namespace lumo::twain {

TW_HANDLE ManagerAllocate(TW_UINT32 size);  // zero-filled
void ManagerFree(TW_HANDLE handle);
TW_MEMREF ManagerLock(TW_HANDLE handle);
void ManagerUnlock(TW_HANDLE handle);

}  // namespace lumo::twain
