/*
 * Builds driver device paths by splitting the format around its placeholder, and opens them as
 * files.
 */
#include "transport/device_channel.h"

#include <cstdio>
#include <string_view>

#include "platform/base/files.h"

namespace lumo::transport {

void FormatDevicePath(const char* format, int device, char* path, size_t size) {
  // With no room even for the terminator, path is left untouched.
  if (size == 0) return;
  const std::string_view text(format);
  const size_t placeholder = text.find("%d");
  if (placeholder == std::string_view::npos) {
    std::snprintf(path, size, "%s", format);
    return;
  }
  // "A%d\\B" with device 3 gives "A3\\B"; a longer result is cut to fit and still terminated.
  std::snprintf(path, size, "%.*s%d%s", static_cast<int>(placeholder), format, device,
                format + placeholder + 2);
}

HANDLE OpenChannel(const char* path) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace lumo::transport
