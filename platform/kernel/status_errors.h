// How a driver's status reaches a user-mode caller as its last error.
#pragma once

#include "platform/kernel/ntstatus.h"

namespace lumo::kernel {

// The platform's published translation; a status it has no entry for is ERROR_GEN_FAILURE.
DWORD Win32ErrorFromStatus(NTSTATUS status);

}  // namespace lumo::kernel
