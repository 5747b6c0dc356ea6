// Handles are small numbers handed out once each, so a stale handle can never reach a newer
// object. The table holds shared references: a call in progress keeps its object alive even
// when another thread closes the handle meanwhile.
#include "platform/base/handles.h"

#include <chrono>
#include <unordered_map>

#include "platform/base/last_error.h"
#include "platform/base/threads.h"

namespace lumo::base {
namespace {

constexpr uintptr_t kFirstHandle = 0x10;
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
  std::mutex mutex;
  uintptr_t next = kFirstHandle;
  std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects;
};

// Never destroyed: detached threads may still close handles while the process exits.
HandleTable& TheHandleTable() {
  static HandleTable* table = new HandleTable;
  return *table;
}

bool AllSignalled(const std::shared_ptr<WaitableObject>* objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (!objects[i]->IsSignalled()) return false;
  }
  return true;
}

// The index of the first signalled object, or `count`.
DWORD FirstSignalled(const std::shared_ptr<WaitableObject>* objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (objects[i]->IsSignalled()) return i;
  }
  return count;
}

}  // namespace

HandleObject::~HandleObject() = default;

BOOL HandleObject::Read(void*, DWORD, DWORD* read) {
  if (read != nullptr) *read = 0;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL HandleObject::Write(const void*, DWORD, DWORD* written) {
  if (written != nullptr) *written = 0;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

void WaitableObject::Satisfy() {}

HANDLE AddHandle(std::shared_ptr<HandleObject> object) {
  if (object == nullptr) return nullptr;
  HandleTable& table = TheHandleTable();
  std::lock_guard lock(table.mutex);
  const uintptr_t value = table.next;
  table.objects.emplace(value, std::move(object));
  table.next += kHandleStep;
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
  HandleTable& table = TheHandleTable();
  std::lock_guard lock(table.mutex);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end()) return nullptr;
  return found->second;
}

WaitState& TheWaitState() {
  static WaitState* state = new WaitState;
  return *state;
}

DWORD WaitForObjects(const std::shared_ptr<WaitableObject>* objects, DWORD count, bool waitAll,
                     DWORD milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  WaitState& state = TheWaitState();
  std::unique_lock lock(state.mutex);
  for (;;) {
    if (waitAll) {
      if (AllSignalled(objects, count)) {
        for (DWORD i = 0; i < count; ++i) objects[i]->Satisfy();
        return WAIT_OBJECT_0;
      }
    } else {
      const DWORD index = FirstSignalled(objects, count);
      if (index < count) {
        objects[index]->Satisfy();
        return WAIT_OBJECT_0 + index;
      }
    }
    if (milliseconds == INFINITE) {
      state.changed.wait(lock);
    } else if (state.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look: the state may have changed just as the time ran out.
      if (waitAll ? AllSignalled(objects, count) : FirstSignalled(objects, count) < count) {
        continue;
      }
      return WAIT_TIMEOUT;
    }
  }
}

}  // namespace lumo::base

BOOL CloseHandle(HANDLE handle) {
  using namespace lumo::base;
  if (handle == GetCurrentThread()) return TRUE;  // a pseudo handle is never in the table
  std::shared_ptr<HandleObject> closed;           // released outside the table's lock
  {
    HandleTable& table = TheHandleTable();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    closed = std::move(found->second);
    table.objects.erase(found);
  }
  return TRUE;
}
