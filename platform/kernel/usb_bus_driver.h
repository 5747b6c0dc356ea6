// The bus driver: one physical device object per plugged port, executing the URBs the function
// driver above sends against the device on the simulated bus. Control requests run in the
// caller's thread; transfers are queued and run, in order, on the device's own bus thread.
#pragma once

#include "hardware/usb_bus.h"
#include "platform/kernel/driver_objects.h"

namespace lumo::kernel {

// A physical device object for the device in `port`; null when it cannot be created.
PDEVICE_OBJECT CreatePhysicalDevice(hardware::UsbBus& bus, int port);
// The device was unplugged: transfers that have not started are cancelled, later ones fail.
void MarkPhysicalDeviceGone(PDEVICE_OBJECT physicalDevice);
// At process exit: runs the transfers queued so far and ends the bus thread; later transfers
// fail as they do once the device is unplugged.
void StopPhysicalDeviceTransfers(PDEVICE_OBJECT physicalDevice);
// After the stack above is gone: stops the bus thread and deletes the device object.
void DeletePhysicalDevice(PDEVICE_OBJECT physicalDevice);

}  // namespace lumo::kernel
