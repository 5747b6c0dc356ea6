// BUSXFER.DLL loaded from the staged tree and bound by its given export names, as the capture
// plug-in controller binds it.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "platform/base/modules.h"
#include "tests/support/staged_library.h"

namespace lumo::transport::test {

struct BusxferLibrary {
  BusxferLibrary();
  BusxferLibrary(const BusxferLibrary&) = delete;
  BusxferLibrary& operator=(const BusxferLibrary&) = delete;

  lumo::test::StagedLibrary library;
  HMODULE module = library.module();
  int32_t (*OpenTransDLL)(DeviceProfile*) = nullptr;
  int32_t (*CloseTransDLL)() = nullptr;
  int32_t (*GetFrameTransDLL)(uint8_t*, CSVideoFormat*, int32_t, int32_t) = nullptr;
  int32_t (*GetDMATransDLL)(int32_t*) = nullptr;
  int32_t (*GetInfoTransDLL)(char*) = nullptr;
  int32_t (*SettingTransDLL)() = nullptr;
  int32_t (*GetHardwareInformation)(char*, int32_t) = nullptr;
  int32_t (*TransDLLSystemInformation)(int32_t, void*) = nullptr;
};

}  // namespace lumo::transport::test
