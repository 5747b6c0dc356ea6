// What every read and write checks before it touches the channel.
#pragma once

#include "driver/device_extension.h"
#include "platform/kernel/irp.h"

// STATUS_DEVICE_DATA_ERROR once the device is gone, STATUS_INVALID_HANDLE for a file that owns
// no channel, STATUS_SUCCESS when the request may go on.
NTSTATUS CheckChannelRequest(PDEVICE_EXTENSION extension, PIRP irp);
