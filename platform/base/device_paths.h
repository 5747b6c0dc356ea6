// The seam through which device paths ("\\.\NAME\rest") reach the kernel layer. The kernel layer
// installs its opener when it is loaded; until one is installed, the first device path opened
// loads liblumo-kernel.so from the platform folder, and without it the path fails as a missing
// file does.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/handles.h"

namespace lumo::base {

// Opens the device path (the text after "\\.\"): returns the file object, or null with
// `*error` set to the error the caller's GetLastError reports.
using DeviceOpener = std::shared_ptr<HandleObject> (*)(std::string_view path, DWORD access,
                                                       DWORD* error);

__attribute__((visibility("default"))) void SetDeviceOpener(DeviceOpener opener);

}  // namespace lumo::base
