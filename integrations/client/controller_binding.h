// The capture controller LUMOPLUG.DLL and the colour separation LUMOCLR.DLL beside it, loaded
// from the platform folder and bound by their export names, as a capture client binds them.
#pragma once

#include <memory>
#include <string>

#include "colour/lumoclr.h"
#include "controller/lumoplug.h"
#include "platform/ui/bitmap_info.h"

namespace lumo::capture {

class ControllerBinding {
 public:
  // Null, with `*error` saying why, when a library or one of its exports is missing.
  static std::unique_ptr<ControllerBinding> Load(std::string* error);
  ~ControllerBinding();
  ControllerBinding(const ControllerBinding&) = delete;
  ControllerBinding& operator=(const ControllerBinding&) = delete;

  decltype(&::OpenPlugIn) OpenPlugIn = nullptr;
  decltype(&::CaptureFromDevice) CaptureFromDevice = nullptr;
  decltype(&::GetOneFrameFromDevice) GetOneFrameFromDevice = nullptr;
  decltype(&::ConvertFrameToMovie) ConvertFrameToMovie = nullptr;
  decltype(&::ClosePlugIn) ClosePlugIn = nullptr;
  decltype(&::GetHardwareInfo) GetHardwareInfo = nullptr;
  decltype(&::TransDLLSystemInfo) TransDLLSystemInfo = nullptr;
  decltype(&::CheckDestFormat) CheckDestFormat = nullptr;
  decltype(&::InitDestBIHeader) InitDestBIHeader = nullptr;
  decltype(&::GetDestFormat) GetDestFormat = nullptr;
  decltype(&::GetNumberOfVideoSize) GetNumberOfVideoSize = nullptr;
  decltype(&::GetCCDInformation) GetCCDInformation = nullptr;
  // The controller runs the exposure in LUMOCLR and refreshes its own copies from there before
  // every frame, so LUMOCLR's records are the live values.
  decltype(&::GetCSVideoSource) GetCSVideoSource = nullptr;
  decltype(&::GetCSVideoFormat) GetCSVideoFormat = nullptr;
  // A changed source record acts on the next frame, as the Video Source dialog's changes do.
  decltype(&::SetCSVideoSource) SetCSVideoSource = nullptr;
  // The open camera's colour-filter type (512 luminance/colour difference, 768 Bayer).
  const int32_t* cfa = nullptr;

 private:
  ControllerBinding() = default;

  HMODULE controller_ = nullptr;
  HMODULE colour_ = nullptr;
};

}  // namespace lumo::capture
