/*
 * Routes TWAIN calls by triplet and destination: notifications from a source go to FromSource,
 * calls without a destination are the manager's own, and the rest pass through ToSource, mostly on
 * to the source library's entry. Applications and open sources are kept in two maps, keyed by Ids
 * from one counter and guarded by one mutex. The mutex is released before a source or an
 * application callback is called, since either may call back into the manager. An application
 * opens the manager before a source and closes them in reverse order.
 */
#include "platform/twain/source_manager.h"

#include <cstring>

#include "platform/base/modules.h"
#include "platform/twain/manager_memory.h"
#include "platform/twain/source_catalog.h"
#include "platform/twain/twain_codes.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::twain {

namespace {

// Packed fields are read by value: a reference to one may be misaligned.
TW_UINT32 IdOf(const TW_IDENTITY* identity) { return identity->Id; }

bool DeclaresTwain2(const TW_IDENTITY* identity) {
  return (identity->SupportedGroups & DF_APP2) != 0;
}

bool IsNotification(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK;
}

// TW_STR32 fields compared as the terminated texts they hold.
bool SameName(const TW_STR32 a, const TW_STR32 b) {
  return std::strncmp(a, b, sizeof(TW_STR32)) == 0;
}

}  // namespace

// A function-local static is built once, on first use, even when several threads arrive together.
SourceManager& SourceManager::Instance() {
  static SourceManager manager;
  return manager;
}

// The caller holds `mutex_`. The condition goes into the application's record or, for an Id that
// is not connected, into one slot shared by all unconnected callers. The result is TWRC_FAILURE
// either way, so callers can return it directly.
TW_UINT16 SourceManager::FailLocked(TW_UINT32 application_id, TW_UINT16 condition) {
  auto found = applications_.find(application_id);
  if (found == applications_.end()) {
    unconnected_condition_ = condition;
  } else {
    found->second.condition = condition;
  }
  return TWRC_FAILURE;
}

// Takes the mutex itself; code that already holds it uses FailLocked.
TW_UINT16 SourceManager::Fail(TW_UINT32 application_id, TW_UINT16 condition) {
  std::lock_guard lock(mutex_);
  return FailLocked(application_id, condition);
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (origin == nullptr) return TWRC_FAILURE;
  // Tested first because the roles are swapped here: the source is the origin and the application
  // the destination.
  if (dg == DG_CONTROL && dat == DAT_NULL) return FromSource(origin, destination, msg);
  if (destination == nullptr) {
    if (dg != DG_CONTROL) return Fail(IdOf(origin), TWCC_BADPROTOCOL);
    return ManagerOperation(origin, dat, msg, data);
  }
  return ToSource(origin, destination, dg, dat, msg, data);
}

TW_UINT16 SourceManager::ManagerOperation(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg,
                                          TW_MEMREF data) {
  // Opening and status come before the connection check: an application is not connected until it
  // has opened the manager, and one whose open failed must still be able to ask why.
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) return OpenManager(origin, data);
  if (dat == DAT_STATUS) return Status(origin, msg, static_cast<TW_STATUS*>(data));
  {
    std::lock_guard lock(mutex_);
    if (applications_.count(IdOf(origin)) == 0) {
      unconnected_condition_ = TWCC_SEQERROR;
      return TWRC_FAILURE;
    }
  }
  switch (dat) {
    case DAT_PARENT:
      if (msg == MSG_CLOSEDSM) return CloseManager(origin);
      return Fail(IdOf(origin), msg == MSG_OPENDSM ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
    case DAT_IDENTITY:
      if (data == nullptr) return Fail(IdOf(origin), TWCC_BADVALUE);
      return IdentityOperation(origin, msg, static_cast<TW_IDENTITY*>(data));
    case DAT_ENTRYPOINT:
      return EntryPoint(origin, msg, static_cast<TW_ENTRYPOINT*>(data));
    default:
      return Fail(IdOf(origin), TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceManager::Status(TW_IDENTITY* origin, TW_UINT16 msg, TW_STATUS* status) {
  std::lock_guard lock(mutex_);
  auto found = applications_.find(IdOf(origin));
  if (found == applications_.end()) {
    if (msg != MSG_GET || status == nullptr) {
      unconnected_condition_ = TWCC_SEQERROR;
      return TWRC_FAILURE;
    }
    *status = {unconnected_condition_, 0};
    // Reading a condition clears it. After an open refused for want of a window, the first MSG_GET
    // reports TWCC_BADVALUE and a second one TWCC_SUCCESS.
    unconnected_condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (msg != MSG_GET) return FailLocked(found->first, TWCC_BADPROTOCOL);
  if (status == nullptr) return FailLocked(found->first, TWCC_BADVALUE);
  *status = {found->second.condition, 0};
  found->second.condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::OpenManager(TW_IDENTITY* origin, TW_MEMREF data) {
  // The application's window is where its notifications wake it up. A TWAIN 2 application may
  // have none: it takes them through its callback.
  const HWND window = data != nullptr ? *static_cast<HWND*>(data) : nullptr;
  const bool has_window = IsWindow(window) != FALSE;
  const bool twain2 = DeclaresTwain2(origin);
  std::lock_guard lock(mutex_);
  // An application is known only by the Id in its identity, so opening again with a connected Id
  // is refused.
  if (applications_.count(IdOf(origin)) != 0) return FailLocked(IdOf(origin), TWCC_SEQERROR);
  if (!has_window && !twain2) {
    unconnected_condition_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // Written into the caller's own struct: later calls are matched by this Id, so the application
  // must keep passing it.
  origin->Id = next_id_++;
  // EntryPoint answers only applications that declared DF_APP2, so only they are told of DF_DSM2.
  if (twain2) origin->SupportedGroups |= DF_DSM2;
  applications_[IdOf(origin)] =
      Application{has_window ? window : nullptr, twain2, TWCC_SUCCESS, {}, 0};
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseManager(TW_IDENTITY* origin) {
  std::lock_guard lock(mutex_);
  // Sources have to be closed first. Once the application is erased, ToSource refuses its Id, and
  // a source left open could no longer be closed.
  for (const auto& [id, source] : sources_) {
    if (source->application_id == IdOf(origin)) return FailLocked(IdOf(origin), TWCC_SEQERROR);
  }
  applications_.erase(IdOf(origin));
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::EntryPoint(TW_IDENTITY* origin, TW_UINT16 msg, TW_ENTRYPOINT* entry) {
  std::lock_guard lock(mutex_);
  // Relies on ManagerOperation having found the Id; at() throws if it is gone.
  const Application& application = applications_.at(IdOf(origin));
  if (msg != MSG_GET || !application.twain2) return FailLocked(IdOf(origin), TWCC_BADPROTOCOL);
  // The caller sets Size beforehand. A smaller struct is refused because the whole table is
  // written below.
  if (entry == nullptr || entry->Size < sizeof(TW_ENTRYPOINT))
    return FailLocked(IdOf(origin), TWCC_BADVALUE);
  *entry = {sizeof(TW_ENTRYPOINT), ManagerEntry, ManagerAllocate,
            ManagerFree,           ManagerLock,  ManagerUnlock};
  return TWRC_SUCCESS;
}

// An open source answers from its record, with the Id cleared as QuerySourceIdentity does. Other
// files are loaded and asked, after the lock is released.
bool SourceManager::IdentityOf(const std::string& path, TW_IDENTITY* origin,
                               TW_IDENTITY* identity) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, source] : sources_) {
      if (source->path == path) {
        *identity = source->identity;
        identity->Id = 0;
        return true;
      }
    }
  }
  return QuerySourceIdentity(path, origin, identity);
}

bool SourceManager::IsOpen(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, source] : sources_) {
    if (source->path == path) return true;
  }
  return false;
}

// Goes through the files in sorted order and stops at the first that identifies itself and is
// accepted. `identity` doubles as the scratch space for each candidate, so its contents count only
// when the result is true.
template <typename Accept>
bool SourceManager::FindSource(TW_IDENTITY* origin, Accept accept, std::string* path,
                               TW_IDENTITY* identity) {
  for (const std::string& file : ListInstalledSourceFiles()) {
    if (IdentityOf(file, origin, identity) && accept(*identity)) {
      *path = file;
      return true;
    }
  }
  return false;
}

TW_UINT16 SourceManager::IdentityOperation(TW_IDENTITY* origin, TW_UINT16 msg,
                                           TW_IDENTITY* identity) {
  const auto any = [](const TW_IDENTITY&) { return true; };
  std::string path;
  switch (msg) {
    case MSG_GETDEFAULT:
    // Without a chooser the user's choice is the default source.
    case MSG_USERSELECT:
      if (!FindSource(origin, any, &path, identity)) return Fail(IdOf(origin), TWCC_NODS);
      return TWRC_SUCCESS;
    case MSG_GETFIRST: {
      // The folder is read before the lock is taken. The application keeps this snapshot, so files
      // added later do not disturb a listing under way.
      std::vector<std::string> listing = ListInstalledSourceFiles();
      std::lock_guard lock(mutex_);
      Application& application = applications_.at(IdOf(origin));
      application.listing = std::move(listing);
      application.next = 0;
    }
      [[fallthrough]];
    case MSG_GETNEXT:
      // Files that give no identity are passed over: with a.ds, b.ds and c.ds, where b.ds is no
      // source, MSG_GETFIRST yields a.ds, MSG_GETNEXT yields c.ds and the next one TWRC_ENDOFLIST.
      // MSG_GETNEXT without an earlier MSG_GETFIRST finds an empty listing and ends at once. The
      // lock covers only taking the next name, because IdentityOf locks too, so the application is
      // looked up afresh each round.
      while (true) {
        std::string file;
        {
          std::lock_guard lock(mutex_);
          auto found = applications_.find(IdOf(origin));
          if (found == applications_.end()) return TWRC_FAILURE;
          Application& application = found->second;
          if (application.next >= application.listing.size()) return TWRC_ENDOFLIST;
          file = application.listing[application.next++];
        }
        if (IdentityOf(file, origin, identity)) return TWRC_SUCCESS;
      }
    case MSG_OPENDS:
      return OpenDataSource(origin, identity);
    case MSG_CLOSEDS:
      return CloseDataSource(origin, identity);
    default:
      return Fail(IdOf(origin), TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceManager::OpenDataSource(TW_IDENTITY* origin, TW_IDENTITY* wanted) {
  const TW_UINT32 application_id = IdOf(origin);
  // An empty product name asks for the default source.
  const bool by_name = wanted->ProductName[0] != '\0';
  const auto matches = [&](const TW_IDENTITY& candidate) {
    return !by_name || SameName(candidate.ProductName, wanted->ProductName);
  };
  std::string path;
  TW_IDENTITY identity;
  if (!FindSource(origin, matches, &path, &identity)) return Fail(application_id, TWCC_NODS);
  // A source open for any application, this one included, is refused.
  if (IsOpen(path)) return Fail(application_id, TWCC_MAXCONNECTIONS);

  // The query unloaded the library again; this load is kept until CloseDataSource.
  HMODULE module = LoadLibraryA(path.c_str());
  auto entry = module != nullptr ? reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry"))
                                 : nullptr;
  if (entry == nullptr) {
    if (module != nullptr) FreeLibrary(module);
    return Fail(application_id, TWCC_NODS);
  }
  {
    std::lock_guard lock(mutex_);
    // Assigned before the source opens, because MSG_OPENDS hands it over and FromSource later
    // finds the source by it. A failed open just leaves a gap in the numbering.
    identity.Id = next_id_++;
  }
  // A TWAIN 2 source learns the manager's entry before it opens, and notifies through it.
  if ((identity.SupportedGroups & DF_DS2) != 0) {
    TW_ENTRYPOINT manager{sizeof(TW_ENTRYPOINT), ManagerEntry, ManagerAllocate,
                          ManagerFree,           ManagerLock,  ManagerUnlock};
    if (entry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &manager) != TWRC_SUCCESS) {
      FreeLibrary(module);
      return Fail(application_id, TWCC_OPERATIONERROR);
    }
  }
  if (entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity) != TWRC_SUCCESS) {
    // The reason has to be fetched while the library is still loaded. TWCC_BUMMER stands if the
    // source does not fill in the status.
    TW_STATUS status{TWCC_BUMMER, 0};
    entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    FreeLibrary(module);
    return Fail(application_id, status.ConditionCode);
  }
  {
    // Recorded only after the source has accepted MSG_OPENDS, so no failure path has a record to
    // undo. `wanted` is written last and stays as the caller filled it when the open fails.
    std::lock_guard lock(mutex_);
    sources_[IdOf(&identity)] = std::make_unique<OpenSource>(
        OpenSource{identity, application_id, path, module, entry, {}, nullptr, 0});
  }
  *wanted = identity;
  return TWRC_SUCCESS;
}

// Null for an unknown Id and also for a source that another application opened, so applications
// cannot reach each other's sources. The pointer is used after the lock is released and holds only
// while the library stays loaded.
DSENTRYPROC SourceManager::EntryOf(TW_UINT32 application_id, TW_UINT32 source_id) {
  std::lock_guard lock(mutex_);
  auto found = sources_.find(source_id);
  if (found == sources_.end() || found->second->application_id != application_id) return nullptr;
  return found->second->entry;
}

TW_UINT16 SourceManager::CloseDataSource(TW_IDENTITY* origin, TW_IDENTITY* identity) {
  const TW_UINT32 source_id = IdOf(identity);
  const DSENTRYPROC entry = EntryOf(IdOf(origin), source_id);
  if (entry == nullptr) return Fail(IdOf(origin), TWCC_NODS);
  const TW_UINT16 result = entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
  // A source that refuses to close stays recorded and loaded, so the application can ask it for
  // the reason and try again.
  if (result != TWRC_SUCCESS) return result;
  HMODULE module = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Looked up again because the lock was free during the call. If the record has gone meanwhile,
    // `module` stays null and the library is not released twice.
    auto found = sources_.find(source_id);
    if (found != sources_.end()) {
      module = found->second->module;
      sources_.erase(found);
    }
  }
  // Unloaded only after the record is gone, so EntryOf no longer hands out a pointer into it.
  if (module != nullptr) FreeLibrary(module);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::RegisterCallback(TW_IDENTITY* origin, TW_IDENTITY* destination,
                                          TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_REGISTER_CALLBACK) return Fail(IdOf(origin), TWCC_BADPROTOCOL);
  if (data == nullptr) return Fail(IdOf(origin), TWCC_BADVALUE);
  TW_MEMREF proc = nullptr;
  TW_UINTPTR proc_data = 0;
  // The two structs are separate types, so each is copied by its own size; copying also means
  // `data` need not be aligned.
  if (dat == DAT_CALLBACK) {
    TW_CALLBACK callback;
    std::memcpy(&callback, data, sizeof callback);
    proc = callback.CallBackProc;
    proc_data = callback.RefCon;
  } else {
    TW_CALLBACK2 callback;
    std::memcpy(&callback, data, sizeof callback);
    proc = callback.CallBackProc;
    proc_data = callback.RefCon;
  }
  std::lock_guard lock(mutex_);
  auto found = sources_.find(IdOf(destination));
  if (found == sources_.end() || found->second->application_id != IdOf(origin))
    return FailLocked(IdOf(origin), TWCC_BADDEST);
  // A null procedure takes the callback away, and FromSource goes back to queueing. Notifications
  // queued before a callback is registered stay queued for HandOutNotification.
  found->second->callback = reinterpret_cast<DSMENTRYPROC>(proc);
  found->second->callback_data = proc_data;
  return TWRC_SUCCESS;
}

// Delivers a notification in one of two ways: straight to the callback registered for the source,
// or into the source's queue, with a message posted to wake the application. What the delivery
// needs is copied out under the lock, so that both the callback and the post run without it.
TW_UINT16 SourceManager::FromSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT16 msg) {
  if (destination == nullptr || !IsNotification(msg)) return TWRC_FAILURE;
  DSMENTRYPROC callback = nullptr;
  TW_UINTPTR callback_data = 0;
  HWND wake = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto found = sources_.find(IdOf(origin));
    if (found == sources_.end() || found->second->application_id != IdOf(destination))
      return TWRC_FAILURE;
    OpenSource& source = *found->second;
    callback = source.callback;
    callback_data = source.callback_data;
    if (callback == nullptr) {
      source.notifications.push_back(msg);
      auto application = applications_.find(IdOf(destination));
      if (application != applications_.end()) wake = application->second.window;
    }
  }
  // The callback runs on the thread that raised the notification, as on Linux.
  if (callback != nullptr)
    return callback(origin, destination, DG_CONTROL, DAT_NULL, msg,
                    reinterpret_cast<TW_MEMREF>(callback_data));
  // WM_NULL asks nothing of the window; it only gets the application's message loop to turn, so
  // that its next MSG_PROCESSEVENT call can collect the queued notification.
  if (wake != nullptr) PostMessageA(wake, WM_NULL, 0, 0);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::ToSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                                  TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  {
    std::lock_guard lock(mutex_);
    if (applications_.count(IdOf(origin)) == 0) {
      unconnected_condition_ = TWCC_SEQERROR;
      return TWRC_FAILURE;
    }
  }
  // Closing and callback registration change the manager's own records, so they are handled here
  // and not simply passed on.
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS)
    return CloseDataSource(origin, destination);
  if (dg == DG_CONTROL && (dat == DAT_CALLBACK || dat == DAT_CALLBACK2))
    return RegisterCallback(origin, destination, dat, msg, data);
  const TW_UINT32 source_id = IdOf(destination);
  const DSENTRYPROC entry = EntryOf(IdOf(origin), source_id);
  if (entry == nullptr) return Fail(IdOf(origin), TWCC_BADDEST);
  const TW_UINT16 result = entry(origin, dg, dat, msg, data);
  const bool processing = dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT;
  // The source sees the event first. If it claims the event with TWRC_DSEVENT, its own TWMessage
  // stands and queued notifications wait for a later event.
  if (!processing || result == TWRC_DSEVENT || data == nullptr) return result;
  return HandOutNotification(source_id, static_cast<TW_EVENT*>(data), result);
}

// Gives out one notification per WM_NULL, oldest first, matching the one message posted for each.
// With MSG_XFERREADY and MSG_CLOSEDSREQ queued, the first such event carries MSG_XFERREADY and the
// second MSG_CLOSEDSREQ. Other messages, or an empty queue, leave the source's result as it was.
TW_UINT16 SourceManager::HandOutNotification(TW_UINT32 source_id, TW_EVENT* event,
                                             TW_UINT16 result) {
  const auto* message = static_cast<const MSG*>(event->pEvent);
  if (message == nullptr || message->message != WM_NULL) return result;
  std::lock_guard lock(mutex_);
  auto found = sources_.find(source_id);
  if (found == sources_.end() || found->second->notifications.empty()) return result;
  event->TWMessage = found->second->notifications.front();
  found->second->notifications.pop_front();
  // Replaces the source's result so that the application reads TWMessage and does not dispatch the
  // message itself.
  return TWRC_DSEVENT;
}

}  // namespace lumo::twain
