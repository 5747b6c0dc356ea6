// Where each DS_Entry call runs: on its caller's thread, or, once the source has a window thread
// of its own (window_thread.h), on that thread.
#pragma once

#include <memory>

#include "platform/twain/twain_types.h"
#include "twain/data_source.h"
#include "twain/window_thread.h"

namespace lumo::twain {

class SourceEntry {
 public:
  explicit SourceEntry(DataSource& source) : source_(source) {}
  // A window still open (the application ended without closing the source) is closed on its
  // thread, and the thread ends.
  ~SourceEntry();
  SourceEntry(const SourceEntry&) = delete;
  SourceEntry& operator=(const SourceEntry&) = delete;

  TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

 private:
  DataSource& source_;
  std::unique_ptr<WindowThread> thread_;
};

}  // namespace lumo::twain
