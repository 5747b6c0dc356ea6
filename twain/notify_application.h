// Notifications from the source to its application, through the source manager's DSM_Entry.
#pragma once

#include "platform/twain/twain_types.h"

namespace lumo::twain {

// Through the entry a TWAIN 2 manager gave (`manager`'s DSM_Entry), which is the manager that
// opened the source even when it is no library of that name; otherwise TWAIN_32.DLL is loaded
// for the one call. Nothing is sent when there is no entry to call.
void NotifyApplication(const TW_ENTRYPOINT& manager, TW_IDENTITY* source, TW_IDENTITY* application,
                       TW_UINT16 msg);

}  // namespace lumo::twain
