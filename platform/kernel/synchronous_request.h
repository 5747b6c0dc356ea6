// Sending an IRP of the kernel's own down a device stack and waiting for it.
#pragma once

#include "platform/kernel/irp.h"

namespace lumo::kernel {

// Sends `irp`, its next stack location filled, to `device` and waits for it to complete; the
// status, with the information in `*information` when asked for. No allocation, so the I/O path
// can use it for every request.
NTSTATUS CallAndWait(PDEVICE_OBJECT device, PIRP irp, ULONG_PTR* information = nullptr);

}  // namespace lumo::kernel
