// The source manager's state: the applications that opened it, the sources they opened, and the
// notifications each source has queued for its application.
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
  };
  struct Application {
    HWND window;
    TW_UINT16 condition;
    std::vector<std::string> listing;  // files of the last MSG_GETFIRST
    size_t next;                       // position of MSG_GETNEXT in `listing`
  };

  TW_UINT16 ManagerOperation(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data);
  TW_UINT16 CloseManager(TW_IDENTITY* origin);
  TW_UINT16 IdentityOperation(TW_IDENTITY* origin, Application& application, TW_UINT16 msg,
                              TW_IDENTITY* identity);
  TW_UINT16 OpenDataSource(TW_IDENTITY* origin, Application& application, TW_IDENTITY* wanted);
  TW_UINT16 CloseDataSource(TW_IDENTITY* origin, Application& application, TW_IDENTITY* identity);
  TW_UINT16 FromSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT16 msg);
  TW_UINT16 ToSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, TW_MEMREF data);

  // The identity of an installed source: the open one's, or asked of the library.
  bool IdentityOf(const std::string& path, TW_IDENTITY* origin, TW_IDENTITY* identity);
  // The first listed file whose identity passes `accept`.
  template <typename Accept>
  bool FindSource(TW_IDENTITY* origin, Accept accept, std::string* path, TW_IDENTITY* identity);
  TW_UINT16 Fail(Application& application, TW_UINT16 condition);

  // Recursive: a source calls back in (notifications) from inside a call routed to it.
  std::recursive_mutex mutex_;
  std::map<TW_UINT32, Application> applications_;
  std::map<TW_UINT32, std::unique_ptr<OpenSource>> sources_;
  TW_UINT32 next_id_ = 1;
  // Reported by DAT_STATUS to callers that have not opened the manager.
  TW_UINT16 unconnected_condition_ = 0;
};

}  // namespace lumo::twain
