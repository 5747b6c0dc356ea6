// Lumo32.ds's one export, and the process-wide data source behind it.
#include <memory>

#include "platform/base/last_error.h"
#include "twain/data_source.h"
#include "twain/main_window.h"

namespace {

lumo::twain::DataSource& TheDataSource() {
  static lumo::twain::DataSource source(std::make_unique<lumo::twain::MainWindow>());
  return source;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin,
                                                                     TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg,
                                                                     TW_MEMREF data) {
  return lumo::base::FailOnException(
      TWRC_FAILURE, [&] { return TheDataSource().Entry(origin, dg, dat, msg, data); });
}
