// The process's handle table. Every object behind a HANDLE (file, device file, thread, event,
// semaphore, search) derives from HandleObject; CloseHandle drops the table's reference.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/base/modules.h"

// Unknown and already closed handles fail with ERROR_INVALID_HANDLE.
LUMO_BASE_API BOOL CloseHandle(HANDLE handle);

namespace lumo::base {

class __attribute__((visibility("default"))) HandleObject {
 public:
  virtual ~HandleObject();
  // Files and devices; the default refuses with ERROR_INVALID_HANDLE.
  virtual BOOL Read(void* buffer, DWORD toRead, DWORD* read);
  virtual BOOL Write(const void* buffer, DWORD toWrite, DWORD* written);
};

// Adds an object to the table and returns its handle; handles are never reused.
__attribute__((visibility("default"))) HANDLE AddHandle(std::shared_ptr<HandleObject> object);
// The object behind a handle, or null for a closed or unknown one.
__attribute__((visibility("default"))) std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// One lock guards the state of every waitable object in the process; whoever changes a state
// does so under `mutex` and then wakes all waiters through `changed`.
struct WaitState {
  std::mutex mutex;
  std::condition_variable changed;
};
__attribute__((visibility("default"))) WaitState& TheWaitState();

// An object a wait can be satisfied by. Both calls are made with the wait-state lock held.
class __attribute__((visibility("default"))) WaitableObject : public HandleObject {
 public:
  virtual bool IsSignalled() const = 0;
  // A wait was satisfied by this object: auto-reset events reset, semaphores count down.
  virtual void Satisfy();
};

// Waits until one (or, with `waitAll`, every one at the same moment) of the objects is
// signalled, or the timeout in real milliseconds passes. Returns WAIT_OBJECT_0 + the index of
// the object that satisfied the wait (0 when all did) or WAIT_TIMEOUT.
__attribute__((visibility("default"))) DWORD WaitForObjects(
    const std::shared_ptr<WaitableObject>* objects, DWORD count, bool waitAll, DWORD milliseconds);

}  // namespace lumo::base
