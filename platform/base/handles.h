// The process's handle table. Every object behind a HANDLE (file, device file, thread, event,
// semaphore, search) derives from HandleObject; CloseHandle drops the table's reference.
#pragma once

#include <memory>

#include "platform/base/modules.h"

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

}  // namespace lumo::base
