// The kernel's own view of device objects: their names, the symbolic links to them, the stack
// links and how long they live.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/driver_objects.h"

namespace lumo::kernel {

// Object names compare without case, as the object manager did.
std::u16string FoldName(std::u16string_view name);
std::u16string_view View(PCUNICODE_STRING text);

// The named device that a link ("\DosDevices\NAME" or "\??\NAME") leads to, with a reference
// the caller drops with DereferenceDevice; null when there is none or it is being deleted.
PDEVICE_OBJECT ReferenceDeviceByLink(std::u16string_view link);
void ReferenceDevice(PDEVICE_OBJECT device);
// Every "\DosDevices\" link: its name without that prefix, as created, and the device it leads
// to, in the order of the folded names.
std::vector<std::pair<std::u16string, std::u16string>> DosDeviceLinks();
// The device's memory goes with its last reference once it has been deleted.
void DereferenceDevice(PDEVICE_OBJECT device);

// A driver object with every dispatch entry refusing, initialised by `initialize`.
PDRIVER_OBJECT CreateDriverObject(std::u16string_view name, PDRIVER_INITIALIZE initialize,
                                  NTSTATUS* status);

}  // namespace lumo::kernel
