// The source manager's state: the applications that opened it, the sources they opened, and the
// notifications each source has for its application.
//
// A source may run windows on a thread of its own and raise notifications from it while the
// application's thread waits inside a call routed to that source. So the manager's lock guards
// its tables only and is never held across a call out of the manager: a source's DS_Entry, an
// application's callback, loading or unloading a library.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/twain/twain_types.h"
#include "platform/ui/ui_types.h"

namespace lumo::twain {

// DSM_Entry, as the manager gives its entry to TWAIN 2 parties: the manager's own, whatever other
// DSM_Entry the process has loaded.
TW_UINT16 ManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data);

class SourceManager {
 public:
  // The one manager of the process.
  static SourceManager& Instance();

  TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                  TW_UINT16 msg, TW_MEMREF data);

 private:
  struct OpenSource {
    TW_IDENTITY identity;
    TW_UINT32 application_id;
    std::string path;
    HMODULE module;
    DSENTRYPROC entry;
    std::deque<TW_UINT16> notifications;
    // The application's callback (TWAIN 2); notifications wait for its events without one.
    DSMENTRYPROC callback;
    TW_UINTPTR callback_data;
  };
  struct Application {
    HWND window;  // woken by a posted message; TWAIN 2 applications may have none
    bool twain2;
    TW_UINT16 condition;
    std::vector<std::string> listing;  // files of the last MSG_GETFIRST
    size_t next;                       // position of MSG_GETNEXT in `listing`
  };
  TW_UINT16 ManagerOperation(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data);
  TW_UINT16 CloseManager(TW_IDENTITY* origin);
  TW_UINT16 Status(TW_IDENTITY* origin, TW_UINT16 msg, TW_STATUS* status);
  TW_UINT16 EntryPoint(TW_IDENTITY* origin, TW_UINT16 msg, TW_ENTRYPOINT* entry);
  TW_UINT16 IdentityOperation(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
  TW_UINT16 OpenDataSource(TW_IDENTITY* origin, TW_IDENTITY* wanted);
  TW_UINT16 CloseDataSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
  TW_UINT16 RegisterCallback(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT16 dat,
                             TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 FromSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT16 msg);
  TW_UINT16 ToSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, TW_MEMREF data);
  // After a MSG_PROCESSEVENT the source did not take: a notification handed out with the
  // wake-up message posted for it.
  TW_UINT16 HandOutNotification(TW_UINT32 source_id, TW_EVENT* event, TW_UINT16 result);

  // The identity of an installed source: the open one's, or asked of the library.
  bool IdentityOf(const std::string& path, TW_IDENTITY* origin, TW_IDENTITY* identity);
  // The first listed file whose identity passes `accept`.
  template <typename Accept>
  bool FindSource(TW_IDENTITY* origin, Accept accept, std::string* path, TW_IDENTITY* identity);
  bool IsOpen(const std::string& path);
  // The entry of a source the application opened; null for any other.
  DSENTRYPROC EntryOf(TW_UINT32 application_id, TW_UINT32 source_id);
  // The application's condition becomes `condition` (the unconnected one when it has not opened
  // the manager); TWRC_FAILURE.
  TW_UINT16 Fail(TW_UINT32 application_id, TW_UINT16 condition);
  TW_UINT16 FailLocked(TW_UINT32 application_id, TW_UINT16 condition);

  std::mutex mutex_;
  std::map<TW_UINT32, Application> applications_;
  std::map<TW_UINT32, std::unique_ptr<OpenSource>> sources_;
  TW_UINT32 next_id_ = 1;
  // Reported by DAT_STATUS to callers that have not opened the manager.
  TW_UINT16 unconnected_condition_ = 0;
};

}  // namespace lumo::twain
