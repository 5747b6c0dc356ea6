// The memory functions the manager gives TWAIN 2 parties through DAT_ENTRYPOINT: the C
// allocator's, as the manager on Linux has them, so a Linux application may free a block with
// free() and no record of it outlives the block. A movable global block handed to the manager
// still locks and frees as one.
#pragma once

#include "platform/twain/twain_types.h"

namespace lumo::twain {

TW_HANDLE ManagerAllocate(TW_UINT32 size);  // zero-filled
void ManagerFree(TW_HANDLE handle);
TW_MEMREF ManagerLock(TW_HANDLE handle);
void ManagerUnlock(TW_HANDLE handle);

}  // namespace lumo::twain
