// What tests use to drive the kernel layer: which bus and driver it boots with, plugging and
// unplugging cameras, waiting for the PnP manager, PnP and power requests, and the pool.
#pragma once

#include <string>

#include "hardware/usb_bus.h"
#include "platform/kernel/irp.h"

#define LUMO_KERNEL_TEST_API __attribute__((visibility("default")))

namespace lumo::kernel {

// Before the kernel boots: a bus to use instead of the buses LUMO_USB selects, and a driver
// entry to call instead of loading lumodrv.sys.
LUMO_KERNEL_TEST_API void UseBusForTesting(hardware::UsbBus* bus);
LUMO_KERNEL_TEST_API void UseDriverForTesting(PDRIVER_INITIALIZE entry);

// Boots the kernel now, as the first device open would; false when the driver did not load.
LUMO_KERNEL_TEST_API bool BootKernel();
// The bus the kernel uses.
LUMO_KERNEL_TEST_API hardware::UsbBus& KernelBus();
// The driver object of the loaded driver, or null.
LUMO_KERNEL_TEST_API PDRIVER_OBJECT LoadedDriver();

// True once the PnP manager has handled every plug and unplug so far; false on timeout.
LUMO_KERNEL_TEST_API bool WaitForPnpIdle(DWORD milliseconds = INFINITE);
// Plugs a camera by its LUMO_USB name and waits until its device is started; the port, or -1.
LUMO_KERNEL_TEST_API int PlugCamera(const std::string& name);
// Unplugs and waits until the device is removed.
LUMO_KERNEL_TEST_API void UnplugCamera(int port);
LUMO_KERNEL_TEST_API void UnplugAllCameras();

// PnP and power requests to the device stack of a port.
LUMO_KERNEL_TEST_API NTSTATUS StopCamera(int port);
LUMO_KERNEL_TEST_API NTSTATUS StartCamera(int port);
LUMO_KERNEL_TEST_API NTSTATUS SetCameraPower(int port, DEVICE_POWER_STATE state);

// The driver status behind this thread's last CreateFileA, ReadFile or WriteFile on a device.
LUMO_KERNEL_TEST_API NTSTATUS LastDeviceStatus();
// Pool blocks with this tag not yet freed.
LUMO_KERNEL_TEST_API int PoolBlocksInUse(ULONG tag);

}  // namespace lumo::kernel
