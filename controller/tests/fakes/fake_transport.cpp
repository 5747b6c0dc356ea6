// A transport plug-in that records every call under its own file name and serves the profile
// the test chose for that file. Frames are filled with their sequence number, trailing packet
// included.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "controller/tests/fakes/fake_world.h"

using lumo::controller_test::FakeWorld;

namespace {

// Room the frame buffer needs beyond its samples.
constexpr size_t kPacket = 2048;

// Asks the loader which file holds this very function, so copies of one build under different
// names can tell themselves apart. With no slash in the path, npos + 1 wraps to 0 and the whole
// string is kept.
std::string OwnFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFileName), &info) == 0 || info.dli_fname == nullptr) {
    return "?";
  }
  const std::string path = info.dli_fname;
  return path.substr(path.find_last_of('/') + 1);
}

void Record(const char* what, int64_t first = 0, int64_t second = 0) {
  FakeWorld::Get().Record(OwnFileName(), what, first, second);
}

// A static object, so its constructor runs when the library is loaded and its destructor when it
// is unloaded. This is how tests see both events.
struct LoadRecorder {
  LoadRecorder() { Record("load"); }
  ~LoadRecorder() { Record("unload"); }
} loadRecorder;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GetInfoTransDLL(char* name) {
  Record("GetInfoTransDLL");
  const auto behaviour = FakeWorld::Get().BehaviourOf(OwnFileName());
  // Writes 63 bytes in any case, padding a shorter name with zeros.
  std::strncpy(name, behaviour.name.c_str(), 63);
  return behaviour.infoResult;
}

__attribute__((visibility("default"))) int32_t TransDLLSystemInformation(int32_t request,
                                                                         void* data) {
  // Reads the data as a 32-bit number whatever the request, so the pointer must not be null.
  Record("TransDLLSystemInformation", request, *static_cast<int32_t*>(data));
  return 1;
}

__attribute__((visibility("default"))) int32_t OpenTransDLL(DeviceProfile* profile) {
  const auto behaviour = FakeWorld::Get().BehaviourOf(OwnFileName());
  Record("OpenTransDLL", behaviour.openResult);
  // A refused open leaves the caller's profile untouched.
  if (behaviour.openResult != 0) *profile = behaviour.profile;
  return behaviour.openResult;
}

__attribute__((visibility("default"))) int32_t CloseTransDLL() {
  Record("CloseTransDLL");
  return 1;
}

// The buffer must hold one byte per sample plus the packet: 372 x 290 needs 107880 + 2048 = 109928
// bytes. Samples carry the sequence number, the packet is zeroed. The count is shared by all fake
// plug-ins, and the byte used here wraps from 255 to 0.
__attribute__((visibility("default"))) int32_t GetFrameTransDLL(uint8_t* frame,
                                                                CSVideoFormat* format,
                                                                int32_t shutter, int32_t gain) {
  Record("GetFrameTransDLL", shutter, gain);
  const uint8_t sequence = ++FakeWorld::Get().framesServed;
  const size_t samples = static_cast<size_t>(format->FrameWidth) * format->FrameHeight;
  std::memset(frame, sequence, samples);
  std::memset(frame + samples, 0, kPacket);
  return 1;
}

__attribute__((visibility("default"))) int32_t GetHardwareInformation(char* text, int32_t length) {
  Record("GetHardwareInformation", length);
  const auto behaviour = FakeWorld::Get().BehaviourOf(OwnFileName());
  // The length must be at least 1; the last byte of the buffer is not written.
  std::strncpy(text, behaviour.hardware.c_str(), static_cast<size_t>(length) - 1);
  return 1;
}

__attribute__((visibility("default"))) int32_t SettingTransDLL() {
  Record("SettingTransDLL");
  return 1;
}

// Leaves no record, so it does not show up in the call lists that tests compare.
__attribute__((visibility("default"))) int32_t GetDMATransDLL(int32_t* out) {
  *out = 0;
  return 1;
}

}  // extern "C"
