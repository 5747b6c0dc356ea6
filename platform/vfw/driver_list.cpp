/*
 * Turns a driver index into a module path and serves two requests that need a driver only briefly.
 * Both load the module into a local LoadedDriver, use its table or strings, and unload it on
 * return. An exception on the way becomes an ordinary failure result.
 */
#include "platform/vfw/driver_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/vfw/loaded_driver.h"
#include "platform/vfw/vfw.h"

namespace lumo::vfw {
namespace {

constexpr const char* kDefaultDrivers = "LUMO95.DRV";

// Entry `index` of a comma-separated list.
std::string_view ListEntry(std::string_view list, unsigned index) {
  // Each pass drops one entry with its comma: in "a,,c" index 1 is empty, index 2 is "c", and
  // index 3 runs out of commas and is empty too.
  for (unsigned i = 0; i < index; ++i) {
    const size_t comma = list.find(',');
    if (comma == std::string_view::npos) return {};
    list.remove_prefix(comma + 1);
  }
  return list.substr(0, list.find(','));
}

void CopyText(const char* text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  // One byte is kept for the terminator, so "Camera" in a 4-byte buffer becomes "Cam".
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace

std::string CaptureDriverFile(unsigned index) {
  if (index >= kCaptureDriverCount) return {};
  const char* configured = std::getenv("LUMO_CAPTURE_DRIVERS");
  const std::string_view entry =
      ListEntry(configured != nullptr ? configured : kDefaultDrivers, index);
  if (entry.empty()) return {};
  if (entry.find_first_of("/\\") != std::string_view::npos) return std::string(entry);
  return std::string(base::PlatformLibraryFolder()) + "/" + std::string(entry);
}

int ConfigureCaptureDriver(unsigned index, HWND parent) {
  try {
    LoadedDriver driver;
    if (!driver.Load(index)) return kCaptureDialogUnavailable;
    return driver.table().ConfigDialog(parent);
  } catch (...) {
    return kCaptureDialogUnavailable;
  }
}

}  // namespace lumo::vfw

BOOL capGetDriverDescriptionA(WORD index, LPSTR name, int nameSize, LPSTR version,
                              int versionSize) {
  try {
    lumo::vfw::LoadedDriver driver;
    if (!driver.Load(index)) return FALSE;
    // Copied while the driver is still loaded, since its strings are not kept past the end of this
    // block.
    lumo::vfw::CopyText(driver.description(), name, nameSize);
    lumo::vfw::CopyText(driver.version(), version, versionSize);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
