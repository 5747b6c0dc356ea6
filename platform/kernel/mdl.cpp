/*
 * Gives drivers a buffer's system address, computing it once and keeping it in the descriptor
 * list.
 */
#include "platform/kernel/mdl.h"

PVOID MmGetSystemAddressForMdl(PMDL mdl) {
  if (mdl == nullptr) return nullptr;
  if ((mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL)) == 0) {
    mdl->MappedSystemVa = MmGetMdlVirtualAddress(mdl);
    mdl->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
  }
  return mdl->MappedSystemVa;
}
