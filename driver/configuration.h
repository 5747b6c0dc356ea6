// Selecting the camera's USB configuration (while a channel is open) and returning it to the
// unconfigured state.
#pragma once

#include "driver/device_extension.h"

// Tries the alternate settings of interface 0 that the camera allows; on success the extension
// holds the selected interface information.
NTSTATUS SelectConfiguration(PDEVICE_EXTENSION extension);
// Success unless the request cannot be allocated; does nothing while unconfigured.
NTSTATUS Deconfigure(PDEVICE_EXTENSION extension);
// Frees the held interface information, and with it the channel's pipe.
void ForgetInterface(PDEVICE_EXTENSION extension);
