// Each thread keeps its own value, as callers test it right after the failing call.
#include "platform/base/last_error.h"

namespace {
thread_local DWORD lastError = 0;
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }
