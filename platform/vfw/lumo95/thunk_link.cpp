/*
 * Shares one thunk connection among ThunkLink objects: under one mutex the first holder attaches,
 * the last one detaches, and ThunkEntry looks up entries in between.
 */
#include "platform/vfw/lumo95/thunk_link.h"

#include <mutex>

#include "platform/base/module_info.h"

namespace lumo::lumo95 {
namespace {

std::mutex g_mutex;
ThunkData16 g_thunkData{};
int g_holders = 0;

BOOL Notify(DWORD reason) {
  return ThunkConnect16(&g_thunkData, bridge::kThunkDataName, bridge::kModule16, bridge::kModule32,
                        LumoThisModule(), reason);
}

}  // namespace

ThunkLink::ThunkLink() {
  std::lock_guard lock(g_mutex);
  if (g_holders == 0) {
    if (!Notify(DLL_PROCESS_ATTACH)) return;
    // A table too short for our indices is a half we cannot call.
    if (g_thunkData.table == nullptr || g_thunkData.table->entries == nullptr ||
        g_thunkData.table->entryCount < bridge::kThunkEntryCount) {
      // Undoes the attach; the count is still 0, so the next ThunkLink tries to connect afresh.
      Notify(DLL_PROCESS_DETACH);
      return;
    }
  }
  ++g_holders;
  connected_ = true;
}

ThunkLink::~ThunkLink() {
  if (!connected_) return;
  std::lock_guard lock(g_mutex);
  if (--g_holders == 0) Notify(DLL_PROCESS_DETACH);
}

FARPROC ThunkEntry(bridge::ThunkIndex index) {
  // The lock covers only the lookup, so a ThunkLink must stay alive until the call through the
  // returned entry has ended.
  std::lock_guard lock(g_mutex);
  if (g_holders == 0 || index >= bridge::kThunkEntryCount) return nullptr;
  return g_thunkData.table->entries[index];
}

}  // namespace lumo::lumo95
