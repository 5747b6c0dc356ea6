// What the I/O manager keeps inside every IRP packet beyond the IRP itself.
#pragma once

#include "platform/kernel/irp.h"

namespace lumo::kernel {

// The memory descriptor list that travels with the IRP (direct I/O needs one at most).
PMDL IrpMdl(PIRP irp);

}  // namespace lumo::kernel
