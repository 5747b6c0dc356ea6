#include "platform/twain/source_manager.h"

#include <cstring>

#include "platform/base/modules.h"
#include "platform/twain/source_catalog.h"
#include "platform/twain/twain_codes.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::twain {

namespace {

// Packed fields are read by value: a reference to one may be misaligned.
TW_UINT32 IdOf(const TW_IDENTITY* identity) { return identity->Id; }

bool IsNotification(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK;
}

// TW_STR32 fields compared as the terminated texts they hold.
bool SameName(const TW_STR32 a, const TW_STR32 b) {
  return std::strncmp(a, b, sizeof(TW_STR32)) == 0;
}

}  // namespace

SourceManager& SourceManager::Instance() {
  static SourceManager manager;
  return manager;
}

TW_UINT16 SourceManager::Fail(Application& application, TW_UINT16 condition) {
  application.condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (origin == nullptr) return TWRC_FAILURE;
  std::lock_guard lock(mutex_);
  if (dg == DG_CONTROL && dat == DAT_NULL) return FromSource(origin, destination, msg);
  if (destination == nullptr) {
    if (dg != DG_CONTROL) {
      auto application = applications_.find(IdOf(origin));
      if (application == applications_.end()) {
        unconnected_condition_ = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
      }
      return Fail(application->second, TWCC_BADPROTOCOL);
    }
    return ManagerOperation(origin, dat, msg, data);
  }
  return ToSource(origin, destination, dg, dat, msg, data);
}

TW_UINT16 SourceManager::ManagerOperation(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg,
                                          TW_MEMREF data) {
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) return OpenManager(origin, data);
  auto found = applications_.find(IdOf(origin));
  if (found == applications_.end()) {
    if (dat == DAT_STATUS && msg == MSG_GET && data != nullptr) {
      *static_cast<TW_STATUS*>(data) = {unconnected_condition_, 0};
      unconnected_condition_ = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    unconnected_condition_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  Application& application = found->second;
  switch (dat) {
    case DAT_PARENT:
      if (msg == MSG_CLOSEDSM) return CloseManager(origin);
      return Fail(application, msg == MSG_OPENDSM ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
    case DAT_IDENTITY:
      if (data == nullptr) return Fail(application, TWCC_BADVALUE);
      return IdentityOperation(origin, application, msg, static_cast<TW_IDENTITY*>(data));
    case DAT_STATUS:
      if (msg != MSG_GET) return Fail(application, TWCC_BADPROTOCOL);
      if (data == nullptr) return Fail(application, TWCC_BADVALUE);
      *static_cast<TW_STATUS*>(data) = {application.condition, 0};
      application.condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    default:
      return Fail(application, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceManager::OpenManager(TW_IDENTITY* origin, TW_MEMREF data) {
  if (applications_.count(IdOf(origin)) != 0) {
    applications_[IdOf(origin)].condition = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  // The application's window is where its notifications wake it up.
  HWND window = data != nullptr ? *static_cast<HWND*>(data) : nullptr;
  if (!IsWindow(window)) {
    unconnected_condition_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  origin->Id = next_id_++;
  applications_[IdOf(origin)] = Application{window, TWCC_SUCCESS, {}, 0};
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseManager(TW_IDENTITY* origin) {
  for (const auto& [id, source] : sources_) {
    if (source->application_id == origin->Id)
      return Fail(applications_[IdOf(origin)], TWCC_SEQERROR);
  }
  applications_.erase(IdOf(origin));
  return TWRC_SUCCESS;
}

bool SourceManager::IdentityOf(const std::string& path, TW_IDENTITY* origin,
                               TW_IDENTITY* identity) {
  for (const auto& [id, source] : sources_) {
    if (source->path == path) {
      *identity = source->identity;
      identity->Id = 0;
      return true;
    }
  }
  return QuerySourceIdentity(path, origin, identity);
}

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

TW_UINT16 SourceManager::IdentityOperation(TW_IDENTITY* origin, Application& application,
                                           TW_UINT16 msg, TW_IDENTITY* identity) {
  const auto any = [](const TW_IDENTITY&) { return true; };
  std::string path;
  switch (msg) {
    case MSG_GETDEFAULT:
    // Without a chooser the user's choice is the default source.
    case MSG_USERSELECT:
      if (!FindSource(origin, any, &path, identity)) return Fail(application, TWCC_NODS);
      return TWRC_SUCCESS;
    case MSG_GETFIRST:
      application.listing = ListInstalledSourceFiles();
      application.next = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      while (application.next < application.listing.size()) {
        if (IdentityOf(application.listing[application.next++], origin, identity))
          return TWRC_SUCCESS;
      }
      return TWRC_ENDOFLIST;
    case MSG_OPENDS:
      return OpenDataSource(origin, application, identity);
    case MSG_CLOSEDS:
      return CloseDataSource(origin, application, identity);
    default:
      return Fail(application, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 SourceManager::OpenDataSource(TW_IDENTITY* origin, Application& application,
                                        TW_IDENTITY* wanted) {
  // An empty product name asks for the default source.
  const bool by_name = wanted->ProductName[0] != '\0';
  const auto matches = [&](const TW_IDENTITY& candidate) {
    return !by_name || SameName(candidate.ProductName, wanted->ProductName);
  };
  std::string path;
  TW_IDENTITY identity;
  if (!FindSource(origin, matches, &path, &identity)) return Fail(application, TWCC_NODS);
  for (const auto& [id, source] : sources_) {
    if (source->path == path) return Fail(application, TWCC_MAXCONNECTIONS);
  }

  HMODULE module = LoadLibraryA(path.c_str());
  auto entry = module != nullptr ? reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry"))
                                 : nullptr;
  if (entry == nullptr) {
    if (module != nullptr) FreeLibrary(module);
    return Fail(application, TWCC_NODS);
  }
  identity.Id = next_id_++;
  const TW_UINT16 result = entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
  if (result != TWRC_SUCCESS) {
    TW_STATUS status{TWCC_BUMMER, 0};
    entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    FreeLibrary(module);
    return Fail(application, status.ConditionCode);
  }
  sources_[IdOf(&identity)] =
      std::make_unique<OpenSource>(OpenSource{identity, origin->Id, path, module, entry, {}});
  *wanted = identity;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseDataSource(TW_IDENTITY* origin, Application& application,
                                         TW_IDENTITY* identity) {
  auto found = sources_.find(IdOf(identity));
  if (found == sources_.end() || found->second->application_id != origin->Id)
    return Fail(application, TWCC_NODS);
  OpenSource& source = *found->second;
  const TW_UINT16 result = source.entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
  if (result != TWRC_SUCCESS) return result;
  // Looked up again: the source may have called back in while it closed.
  found = sources_.find(IdOf(identity));
  if (found != sources_.end()) {
    HMODULE module = found->second->module;
    sources_.erase(found);
    FreeLibrary(module);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::FromSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT16 msg) {
  auto found = sources_.find(IdOf(origin));
  if (found == sources_.end() || destination == nullptr ||
      found->second->application_id != destination->Id)
    return TWRC_FAILURE;
  if (!IsNotification(msg)) return TWRC_FAILURE;
  found->second->notifications.push_back(msg);
  auto application = applications_.find(IdOf(destination));
  if (application != applications_.end()) PostMessageA(application->second.window, WM_NULL, 0, 0);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::ToSource(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                                  TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  auto application = applications_.find(IdOf(origin));
  if (application == applications_.end()) {
    unconnected_condition_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS)
    return CloseDataSource(origin, application->second, destination);
  auto found = sources_.find(IdOf(destination));
  if (found == sources_.end() || found->second->application_id != origin->Id)
    return Fail(application->second, TWCC_BADDEST);
  const DSENTRYPROC entry = found->second->entry;
  const TW_UINT32 source_id = destination->Id;
  TW_UINT16 result = entry(origin, dg, dat, msg, data);

  // A notification is handed out with the wake-up message posted for it, which the application
  // passes in like any other event.
  const bool processing = dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT;
  if (!processing || result == TWRC_DSEVENT || data == nullptr) return result;
  auto* event = static_cast<TW_EVENT*>(data);
  const auto* message = static_cast<const MSG*>(event->pEvent);
  found = sources_.find(source_id);
  if (message == nullptr || message->message != WM_NULL || found == sources_.end() ||
      found->second->notifications.empty())
    return result;
  event->TWMessage = found->second->notifications.front();
  found->second->notifications.pop_front();
  return TWRC_DSEVENT;
}

}  // namespace lumo::twain
