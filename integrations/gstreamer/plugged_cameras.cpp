#include "integrations/gstreamer/plugged_cameras.h"

#include <strings.h>

#include <cstring>

#include "platform/base/dos_devices.h"

namespace lumo::gst {
namespace {

constexpr const char* kDriverName = "LUMODRV";

}  // namespace

std::vector<std::string> PluggedCameras() {
  std::vector<std::string> cameras;
  char names[8192];
  if (QueryDosDeviceA(nullptr, names, sizeof names) == 0) return cameras;
  // The driver numbers its devices with one digit, so the names sort as the numbers do.
  for (const char* name = names; *name != '\0'; name += std::strlen(name) + 1) {
    if (strncasecmp(name, kDriverName, std::strlen(kDriverName)) == 0) cameras.emplace_back(name);
  }
  return cameras;
}

}  // namespace lumo::gst
