/*
 * Drives a TWAIN source from a plain Linux program. It loads a manager library and sends each
 * triplet through the library's one entry point; Manager leaves the destination null, Source names
 * the opened source. The calls build on each other: the constructor opens the manager, OpenSource
 * opens a source and registers a callback, and Enable and Disable come after that. Notifications
 * come back to a static callback, which finds its host and queues the message under mutex_, where
 * WaitForNotification and TakeNotifications pick it up.
 */
#include "twain/tests/linux_twain_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/ui/bitmap_info.h"

namespace lumo::twain::test {

namespace {

// Only ever reached when something is broken: every wait ends long before.
constexpr auto kGuardTime = std::chrono::seconds(60);

// What a DAT_CALLBACK carries back in place of the host.
constexpr TW_UINT32 kHostNumber = 0x4C554D4F;
// The host that NumberedCallback reports to, or null. It is one slot for the whole process, so a
// later registration with kCallback takes it over.
std::atomic<LinuxTwainHost*> g_numberedHost{nullptr};

// Longer text is cut, and the last byte is zeroed because strncpy adds no terminator when the text
// fills the field. The size comes from the type, as the array parameter itself is only a pointer.
void CopyName(TW_STR32 field, const char* text) {
  std::strncpy(field, text, sizeof(TW_STR32) - 1);
  field[sizeof(TW_STR32) - 1] = '\0';
}

}  // namespace

// A failed step leaves ready_ false: without a library the constructor returns early, and without
// DSM_Entry, Manager answers TWRC_FAILURE.
LinuxTwainHost::LinuxTwainHost(const std::string& manager_path) {
  library_ = dlopen(manager_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return;
  entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
  application_.Version = {1, 0, TWLG_USA, TWCY_USA, {}};
  CopyName(application_.Version.Info, "1.0");
  application_.ProtocolMajor = 2;
  application_.ProtocolMinor = 4;
  application_.SupportedGroups = DF_APP2 | DG_CONTROL | DG_IMAGE;
  CopyName(application_.Manufacturer, "Lumo");
  CopyName(application_.ProductFamily, "Lumo tests");
  CopyName(application_.ProductName, "Linux TWAIN host");
  // No window to give: pData is null, as on Linux.
  manager_open_ = Manager(DAT_PARENT, MSG_OPENDSM, nullptr) == TWRC_SUCCESS;
  manager_.Size = sizeof manager_;
  ready_ = manager_open_ && Manager(DAT_ENTRYPOINT, MSG_GET, &manager_) == TWRC_SUCCESS;
}

LinuxTwainHost::~LinuxTwainHost() {
  CloseSource();
  LinuxTwainHost* self = this;
  // Clears the slot only if it still holds this host; one that registered later keeps it. A failed
  // exchange overwrites its first argument, hence the copy in self.
  g_numberedHost.compare_exchange_strong(self, nullptr);
  if (manager_open_) Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
  if (library_ != nullptr) dlclose(library_);
}

TW_UINT16 LinuxTwainHost::Manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (entry_ == nullptr) return TWRC_FAILURE;
  return entry_(&application_, nullptr, DG_CONTROL, dat, msg, data);
}

TW_UINT16 LinuxTwainHost::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (entry_ == nullptr) return TWRC_FAILURE;
  return entry_(&application_, &source_, dg, dat, msg, data);
}

TW_UINT16 LinuxTwainHost::SourceCondition() {
  TW_STATUS status{};
  Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

// Returns the result of opening or, once the source is open, that of registering the callback.
// source_open_ is set in between, so a source whose registration fails is still closed by
// CloseSource.
TW_UINT16 LinuxTwainHost::OpenSource(const char* product_name, CallbackKind kind) {
  source_ = {};
  CopyName(source_.ProductName, product_name);
  const TW_UINT16 opened = Manager(DAT_IDENTITY, MSG_OPENDS, &source_);
  if (opened != TWRC_SUCCESS) return opened;
  source_open_ = true;
  if (kind == CallbackKind::kCallback) {
    // Stored before the registration, so that a notification arriving at once already finds its
    // host.
    g_numberedHost = this;
    TW_CALLBACK callback{reinterpret_cast<TW_MEMREF>(&NumberedCallback), kHostNumber, 0};
    return Source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
  }
  TW_CALLBACK2 callback{reinterpret_cast<TW_MEMREF>(&Callback), reinterpret_cast<TW_UINTPTR>(this),
                        0};
  return Source(DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback);
}

// The flag falls before the call, so a second close, such as the destructor's after an explicit
// one, does nothing and reports success.
TW_UINT16 LinuxTwainHost::CloseSource() {
  if (!source_open_) return TWRC_SUCCESS;
  source_open_ = false;
  return Manager(DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

TW_UINT16 LinuxTwainHost::Enable(bool show_ui) {
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(show_ui), 0, nullptr};
  return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 LinuxTwainHost::Disable() {
  TW_USERINTERFACE ui{1, 0, nullptr};
  return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 LinuxTwainHost::SetOneValue(TW_UINT16 cap, TW_UINT16 item_type, TW_UINT32 item) {
  auto* container = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
  if (container == nullptr) return TWRC_FAILURE;
  container->ItemType = item_type;
  container->Item = item;
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
  const TW_UINT16 result = Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(container);
  return result;
}

std::optional<TW_UINT32> LinuxTwainHost::GetOneValue(TW_UINT16 cap) {
  TW_CAPABILITY capability{cap, 0, nullptr};
  if (Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS ||
      capability.ConType != TWON_ONEVALUE || capability.hContainer == nullptr)
    return std::nullopt;
  TW_ONEVALUE value;
  std::memcpy(&value, manager_.DSM_MemLock(capability.hContainer), sizeof value);
  manager_.DSM_MemUnlock(capability.hContainer);
  manager_.DSM_MemFree(capability.hContainer);
  const TW_UINT32 item = value.Item;  // packed: read by value
  return item;
}

bool LinuxTwainHost::WaitForNotification(TW_UINT16 msg) {
  // The predicate is tested before any waiting, so a message that came earlier counts too. Only
  // its first entry is taken: two equal notifications need two waits.
  std::unique_lock lock(mutex_);
  const auto match = [&] {
    return std::find(notifications_.begin(), notifications_.end(), msg) != notifications_.end();
  };
  if (!arrived_.wait_for(lock, kGuardTime, match)) return false;
  notifications_.erase(std::find(notifications_.begin(), notifications_.end(), msg));
  return true;
}

std::vector<TW_UINT16> LinuxTwainHost::TakeNotifications() {
  std::lock_guard lock(mutex_);
  std::vector<TW_UINT16> taken(notifications_.begin(), notifications_.end());
  notifications_.clear();
  return taken;
}

// A callback only takes note: the triplets that follow come from the application's thread.
TW_UINT16 LinuxTwainHost::Callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat,
                                   TW_UINT16 msg, TW_MEMREF data) {
  auto* host = static_cast<LinuxTwainHost*>(data);
  if (host == nullptr || dg != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
  host->Note(msg);
  return TWRC_SUCCESS;
}

TW_UINT16 LinuxTwainHost::NumberedCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat,
                                           TW_UINT16 msg, TW_MEMREF data) {
  LinuxTwainHost* host = g_numberedHost;
  if (host == nullptr || reinterpret_cast<TW_UINTPTR>(data) != kHostNumber || dg != DG_CONTROL ||
      dat != DAT_NULL)
    return TWRC_FAILURE;
  host->Note(msg);
  return TWRC_SUCCESS;
}

void LinuxTwainHost::Note(TW_UINT16 msg) {
  {
    std::lock_guard lock(mutex_);
    notifications_.push_back(msg);
  }
  arrived_.notify_all();
}

// biClrUsed and biSizeImage must be filled in, since a 0 in either adds no bytes. An 8-bit picture
// with 256 colours gives 40 + 1024 + biSizeImage bytes.
std::vector<uint8_t> LinuxTwainHost::PackedDibBytes(const void* data) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  const size_t palette = header.biBitCount < 16 ? header.biClrUsed * 4u : 0u;
  const auto* bytes = static_cast<const uint8_t*>(data);
  return {bytes, bytes + sizeof header + palette + header.biSizeImage};
}

}  // namespace lumo::twain::test
