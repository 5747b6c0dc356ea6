/*
 * Answers which device names exist and where each leads, by asking a lister that the kernel layer
 * installs and packing its answer into the caller's buffer as terminated strings.
 */
#include "platform/base/dos_devices.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/base/device_paths.h"
#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

std::atomic<DosDeviceLister> g_lister{nullptr};

}  // namespace

void SetDosDeviceLister(DosDeviceLister lister) { g_lister.store(lister); }

}  // namespace lumo::base

using namespace lumo::base;

DWORD QueryDosDeviceA(LPCSTR deviceName, LPSTR targetPath, DWORD max) {
  return FailOnException(DWORD{0}, [&]() -> DWORD {
    // Must come before the lister is read, since loading the layer is what installs it.
    LoadDeviceLayer();
    const DosDeviceLister lister = g_lister.load();
    std::string answer;
    // Asking for all names succeeds even when there are none; the answer is then a single
    // terminator.
    bool found = deviceName == nullptr;
    if (lister != nullptr) {
      for (const auto& [name, target] : lister()) {
        if (deviceName == nullptr) {
          answer.append(name).push_back('\0');
        } else if (strcasecmp(name.c_str(), deviceName) == 0) {
          answer.append(target).push_back('\0');
          found = true;
          break;
        }
      }
    }
    if (!found) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    // The closing terminator counts towards the size: \Device\LUMODRV0 needs 16 + 2 = 18
    // characters.
    answer.push_back('\0');
    if (targetPath == nullptr || answer.size() > max) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(targetPath, answer.data(), answer.size());
    return static_cast<DWORD>(answer.size());
  });
}
