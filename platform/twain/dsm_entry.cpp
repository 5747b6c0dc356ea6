// TWAIN_32.DLL's one export.
#include "platform/base/last_error.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/twain_codes.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin,
                                                                      TW_IDENTITY* destination,
                                                                      TW_UINT32 dg, TW_UINT16 dat,
                                                                      TW_UINT16 msg,
                                                                      TW_MEMREF data) {
  return lumo::base::FailOnException(TWRC_FAILURE, [&] {
    return lumo::twain::SourceManager::Instance().Entry(origin, destination, dg, dat, msg, data);
  });
}
