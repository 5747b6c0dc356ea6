// A TWAIN application as they are written on Linux. It loads the source manager with dlopen
// (RTLD_LOCAL: nothing of the manager is global), says it speaks TWAIN 2, takes the manager's
// memory functions, registers a DAT_CALLBACK2 for its notifications and never pumps a message
// loop: it knows nothing of our window layer. Its containers come from calloc, and what it is
// handed goes back through the manager's DSM_MemFree or free().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/twain/twain_codes.h"

namespace lumo::twain::test {

class LinuxTwainHost {
 public:
  // Loads the manager at `manager_path` and opens it; loaded() tells whether that worked.
  explicit LinuxTwainHost(const std::string& manager_path);
  // Closes the source if it is open, the manager, and unloads the manager.
  ~LinuxTwainHost();
  LinuxTwainHost(const LinuxTwainHost&) = delete;
  LinuxTwainHost& operator=(const LinuxTwainHost&) = delete;

  bool loaded() const { return ready_; }
  const TW_IDENTITY& application() const { return application_; }
  const TW_IDENTITY& source() const { return source_; }
  // The manager's memory functions, from DAT_ENTRYPOINT.
  const TW_ENTRYPOINT& manager() const { return manager_; }

  TW_UINT16 Manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 SourceCondition();

  // DAT_CALLBACK2, or the first DAT_CALLBACK, whose 32-bit RefCon cannot carry a pointer.
  enum class CallbackKind { kCallback2, kCallback };
  // Opens the source of that product name and registers the callback with it.
  TW_UINT16 OpenSource(const char* product_name, CallbackKind kind = CallbackKind::kCallback2);
  TW_UINT16 CloseSource();
  TW_UINT16 Enable(bool show_ui);
  TW_UINT16 Disable();

  // MSG_SET with a TW_ONEVALUE container from calloc, freed again with free().
  TW_UINT16 SetOneValue(TW_UINT16 cap, TW_UINT16 item_type, TW_UINT32 item);
  // The Item of a TW_ONEVALUE answer, read through DSM_MemLock; the answer goes back through
  // DSM_MemFree.
  std::optional<TW_UINT32> GetOneValue(TW_UINT16 cap);

  // Blocks until the callback has brought `msg` (and takes it); false when it has not come
  // within a guard time far beyond any run.
  bool WaitForNotification(TW_UINT16 msg);
  // Everything the callback brought that no wait took.
  std::vector<TW_UINT16> TakeNotifications();

  // A picture handed over by a native transfer: its bytes, read from the header's sizes.
  static std::vector<uint8_t> PackedDibBytes(const void* data);

 private:
  static TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                            TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  // The DAT_CALLBACK form: the host is the one that registered it last.
  static TW_UINT16 NumberedCallback(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                                    TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  void Note(TW_UINT16 msg);

  void* library_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
  TW_ENTRYPOINT manager_{};
  bool manager_open_ = false;
  bool ready_ = false;  // the manager is open and gave its entry point
  bool source_open_ = false;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<TW_UINT16> notifications_;
};

}  // namespace lumo::twain::test
