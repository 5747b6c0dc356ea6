// TWAIN_32.DLL's one export.
#include "platform/base/last_error.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/twain_codes.h"

namespace lumo::twain {

// Also the entry that the manager puts into TW_ENTRYPOINT, so calls through that table and calls
// through the export take the same path.
TW_UINT16 ManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data) {
  return lumo::base::FailOnException(TWRC_FAILURE, [&] {
    return SourceManager::Instance().Entry(origin, destination, dg, dat, msg, data);
  });
}

}  // namespace lumo::twain

// C linkage keeps the name unmangled, so a lookup of "DSM_Entry" by name finds it; the visibility
// attribute exports it even from a build that hides symbols by default.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin,
                                                                      TW_IDENTITY* destination,
                                                                      TW_UINT32 dg, TW_UINT16 dat,
                                                                      TW_UINT16 msg,
                                                                      TW_MEMREF data) {
  return lumo::twain::ManagerEntry(origin, destination, dg, dat, msg, data);
}
