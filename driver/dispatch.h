// The driver's entry points, as DriverEntry registers them.
#pragma once

#include "platform/kernel/irp.h"

DRIVER_ADD_DEVICE LumoAddDevice;
DRIVER_DISPATCH LumoDispatchCreate;
DRIVER_DISPATCH LumoDispatchClose;
DRIVER_DISPATCH LumoDispatchRead;
DRIVER_DISPATCH LumoDispatchWrite;
DRIVER_DISPATCH LumoDispatchPnp;
DRIVER_DISPATCH LumoDispatchPower;

// Completes a request the driver finishes itself and gives back its hold.
NTSTATUS CompleteAndRelease(PDEVICE_OBJECT device, PIRP irp, NTSTATUS status,
                            ULONG_PTR information);
