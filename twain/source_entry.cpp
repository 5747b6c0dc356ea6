#include "twain/source_entry.h"

#include "platform/base/last_error.h"
#include "platform/twain/twain_codes.h"

namespace lumo::twain {

namespace {

bool CreatesWindow(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  return dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS;
}

}  // namespace

SourceEntry::~SourceEntry() {
  if (thread_ == nullptr) return;
  thread_->Run([this] { source_.CloseWindow(); });
  thread_.reset();
}

TW_UINT16 SourceEntry::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                             TW_MEMREF data) {
  if (thread_ == nullptr && CreatesWindow(dg, dat, msg) && !source_.has_window() &&
      !WindowThread::CallerPumps()) {
    thread_ = std::make_unique<WindowThread>();
    // Without a thread of its own the window can only live on the caller's.
    if (!thread_->started()) thread_.reset();
  }
  TW_UINT16 result = TWRC_FAILURE;
  bool window_gone = false;
  source_.set_acquires_without_ui(thread_ != nullptr);
  const auto call = [&] {
    result = lumo::base::FailOnException(TWRC_FAILURE,
                                         [&] { return source_.Entry(origin, dg, dat, msg, data); });
    window_gone = !source_.has_window();
  };
  if (thread_ == nullptr) {
    call();
    return result;
  }
  if (!thread_->Run(call)) return TWRC_FAILURE;
  // MSG_CLOSEDS destroyed the window, or MSG_ENABLEDS could not make it: the thread has done.
  if (window_gone) thread_.reset();
  return result;
}

}  // namespace lumo::twain
