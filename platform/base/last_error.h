// The calling thread's last-error value, set by every failing call of the platform layers.
#pragma once

#include "platform/base/types.h"

extern "C" {
__attribute__((visibility("default"))) DWORD GetLastError();
__attribute__((visibility("default"))) void SetLastError(DWORD error);
}
