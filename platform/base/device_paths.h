// The seam through which device paths ("\\.\NAME\rest") reach the kernel layer. The kernel layer
// installs its opener and its list of device names when it is loaded; until they are installed,
// the first device path opened (or the first list asked for) loads liblumo-kernel.so from the
// platform folder, and without it the path fails as a missing file does and the list is empty.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/handles.h"

namespace lumo::base {

// Opens the device path (the text after "\\.\"): returns the file object, or null with
// `*error` set to the error the caller's GetLastError reports.
using DeviceOpener = std::shared_ptr<HandleObject> (*)(std::string_view path, DWORD access,
                                                       DWORD* error);

__attribute__((visibility("default"))) void SetDeviceOpener(DeviceOpener opener);

// The names that device paths may start with ("LUMODRV0") and the device each one leads to
// ("\Device\LUMODRV0"), in the order of their names.
using DosDeviceLister = std::vector<std::pair<std::string, std::string>> (*)();

__attribute__((visibility("default"))) void SetDosDeviceLister(DosDeviceLister lister);

// Loads the kernel layer once, so that it installs both; true once an opener is installed.
bool LoadDeviceLayer();

}  // namespace lumo::base
