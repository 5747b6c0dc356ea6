// The library's exports: thin wrappers around the one process-wide transport. No exception
// leaves them.
#include <cstdint>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "platform/base/resources.h"
#include "transport/transport.h"

#define BUSXFER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int LoadOwnString(uint32_t id, char* buffer, int size) {
  return LoadStringA(LumoThisModule(), id, buffer, size);
}

// Made when the library loads, so the language flag comes from the locale at load.
lumo::transport::Transport theTransport(LoadOwnString);

template <typename Call>
int32_t Guarded(Call call) {
  try {
    return call();
  } catch (...) {
    return 0;
  }
}

}  // namespace

BUSXFER_EXPORT int32_t OpenTransDLL(DeviceProfile* profile) {
  return Guarded([&] { return theTransport.Open(profile); });
}

BUSXFER_EXPORT int32_t CloseTransDLL() {
  return Guarded([] { return theTransport.Close(); });
}

BUSXFER_EXPORT int32_t GetFrameTransDLL(uint8_t* frame, CSVideoFormat* format, int32_t shutter,
                                        int32_t gain) {
  return Guarded([&] { return theTransport.GetFrame(frame, format, shutter, gain); });
}

BUSXFER_EXPORT int32_t GetDMATransDLL(int32_t* buffer) {
  // This transport offers no direct-memory buffer.
  if (buffer == nullptr) return 0;
  *buffer = 0;
  return 1;
}

BUSXFER_EXPORT int32_t GetInfoTransDLL(char* name) {
  return Guarded([&] { return theTransport.DisplayName(name); });
}

BUSXFER_EXPORT int32_t SettingTransDLL() {
  return Guarded([] { return theTransport.Setting(LumoThisModule()); });
}

BUSXFER_EXPORT int32_t GetHardwareInformation(char* text, int32_t length) {
  return Guarded([&] { return theTransport.HardwareInformation(text, length); });
}

BUSXFER_EXPORT int32_t TransDLLSystemInformation(int32_t request, void* data) {
  return Guarded([&] { return theTransport.SystemInformation(request, data); });
}
