// The count of requests in progress: every handler takes a hold on entry, and every request
// the driver completes or passes on gives it back, so removal can wait for the rest.
#pragma once

#include "driver/device_extension.h"

void AcquireOutstandingIo(PDEVICE_EXTENSION extension);
// Sets the remove event when the count reaches 0; the requests still in progress.
LONG ReleaseOutstandingIo(PDEVICE_EXTENSION extension);
