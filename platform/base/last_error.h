// The calling thread's last-error value, set by every failing call of the platform layers.
#pragma once

#include "platform/base/types.h"

extern "C" {
__attribute__((visibility("default"))) DWORD GetLastError();
__attribute__((visibility("default"))) void SetLastError(DWORD error);
}

namespace lumo::base {

// Runs the body of an export. The only exception our own code can raise is a failed allocation,
// which must not cross the export: it becomes `failure` with ERROR_NOT_ENOUGH_MEMORY.
template <typename Result, typename Body>
Result FailOnException(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

}  // namespace lumo::base
