// The USB driver interface's configuration helpers.
#pragma once

#include "platform/kernel/urb.h"

// A select-configuration request (pool memory, freed with ExFreePool) for `descriptor`, with one
// interface entry sized for the interface with the most endpoints; its size in `*size`. Null
// when the descriptor is malformed or the pool is exhausted.
LUMO_KERNEL_API PURB USBD_CreateConfigurationRequest(PUSB_CONFIGURATION_DESCRIPTOR descriptor,
                                                     PUSHORT size);
// The interface descriptor with this number and alternate setting inside the configuration
// descriptor (its whole wTotalLength), or null.
LUMO_KERNEL_API PUSB_INTERFACE_DESCRIPTOR USBD_ParseConfigurationDescriptor(
    PUSB_CONFIGURATION_DESCRIPTOR descriptor, UCHAR interfaceNumber, UCHAR alternateSetting);
