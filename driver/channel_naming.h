// The channel a camera is opened through, named after its product and revision so that the
// transport recognises the model by which name opens.
#pragma once

#include "driver/device_extension.h"

// Names the channel from the held device descriptor and sets the flags the model needs.
void NameChannel(PDEVICE_EXTENSION extension);
