// The transport plug-in's exports as the controller calls them.
#pragma once

#include <cstdint>

#include "common/cs_video_format.h"
#include "common/device_profile.h"

namespace lumo::controller {

using OpenTransDllFunction = int32_t (*)(DeviceProfile* profile);
using GetFrameTransDllFunction = int32_t (*)(uint8_t* frame, CSVideoFormat* format, int32_t shutter,
                                             int32_t gain);
using CloseTransDllFunction = int32_t (*)();
using GetHardwareInformationFunction = int32_t (*)(char* text, int32_t length);
using TransDllSystemInformationFunction = int32_t (*)(int32_t request, void* data);
using GetInfoTransDllFunction = int32_t (*)(char* name);
using SettingTransDllFunction = int32_t (*)();

// TransDLLSystemInformation requests the controller sends.
constexpr int32_t kRequestThreadPermission = 1;
constexpr int32_t kRequestLanguageFlag = 3;
constexpr int32_t kRequestControllerPresent = 16;
// The owner of the plug-in's settings box, as a 32-bit window handle.
constexpr int32_t kRequestParentWindow = 17;

struct TransportEntryPoints {
  OpenTransDllFunction OpenTransDLL = nullptr;
  GetFrameTransDllFunction GetFrameTransDLL = nullptr;
  CloseTransDllFunction CloseTransDLL = nullptr;
  // Optional.
  GetHardwareInformationFunction GetHardwareInformation = nullptr;
  TransDllSystemInformationFunction TransDLLSystemInformation = nullptr;
};

}  // namespace lumo::controller
