// The identity the data source reports before the source manager completes it.
#pragma once

#include "platform/twain/twain_types.h"

namespace lumo::twain {

// Texts from the resource module's string table, each cut to its 34-byte field.
TW_IDENTITY LoadSourceIdentity();

}  // namespace lumo::twain
