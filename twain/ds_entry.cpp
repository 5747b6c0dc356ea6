// Lumo32.ds's one export, and the process-wide data source behind it.
#include <memory>

#include "twain/data_source.h"
#include "twain/main_window.h"
#include "twain/source_entry.h"

namespace {

lumo::twain::SourceEntry& TheSource() {
  // Both are built on the first DS_Entry call, not when the library loads. The source comes first
  // because the entry is built on it, and statics are destroyed in reverse, so the entry goes
  // before the source.
  static lumo::twain::DataSource source(std::make_unique<lumo::twain::MainWindow>());
  static lumo::twain::SourceEntry entry(source);
  return entry;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin,
                                                                     TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg,
                                                                     TW_MEMREF data) {
  return TheSource().Entry(origin, dg, dat, msg, data);
}
