// Notifications from the source to its application, through the source manager's DSM_Entry.
#pragma once

#include "platform/twain/twain_types.h"

namespace lumo::twain {

// Loads TWAIN_32.DLL for the one call; nothing is sent when it or its entry is missing.
void NotifyApplication(TW_IDENTITY* source, TW_IDENTITY* application, TW_UINT16 msg);

}  // namespace lumo::twain
