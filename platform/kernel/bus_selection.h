// Which buses the kernel boots with, from LUMO_USB: the simulated bus of the process with the
// "sim:" devices it lists (the default "sim:L1"), and with "usb" also the host's own USB stack,
// the two seen as one.
#pragma once

#include "hardware/usb_bus.h"

namespace lumo::kernel {

// Made at the first call and kept for the life of the process; what LUMO_USB lists that no bus
// knows is told on standard error.
hardware::UsbBus& SelectedBus();

}  // namespace lumo::kernel
