#include "controller/tests/controller_harness.h"

#include <filesystem>
#include <fstream>

namespace lumo::controller_test {
namespace {

namespace fs = std::filesystem;

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return function != nullptr;
}

}  // namespace

ControllerHarness::ControllerHarness() {
  fs::copy_file(StageDir() / "lib/lumo/LUMOPLUG.DLL", dir_.path() / "LUMOPLUG.DLL");
}

ControllerHarness::~ControllerHarness() {
  if (module_ != nullptr) FreeLibrary(module_);
}

void ControllerHarness::AddPlugIn(const char* variant, const std::string& fileName) {
  fs::create_directories(dir_.path() / "LUMOPLUG");
  fs::copy_file(StageDir() / "lib/lumo/controller-tests" / (std::string(variant) + ".DLL"),
                dir_.path() / "LUMOPLUG" / fileName);
}

void ControllerHarness::AddFile(const std::string& relativePath, const std::string& content) {
  const fs::path path = dir_.path() / relativePath;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

bool ControllerHarness::Load() {
  module_ = LoadLibraryA((dir_.path() / "LUMOPLUG.DLL").c_str());
  if (module_ == nullptr) return false;
  bool all = true;
  all &= Bind(module_, "OpenPlugIn", api_.OpenPlugIn);
  all &= Bind(module_, "CaptureFromDevice", api_.CaptureFromDevice);
  all &= Bind(module_, "GetOneFrameFromDevice", api_.GetOneFrameFromDevice);
  all &= Bind(module_, "ClosePlugIn", api_.ClosePlugIn);
  all &= Bind(module_, "GetHardwareInfo", api_.GetHardwareInfo);
  all &= Bind(module_, "TransDLLSystemInfo", api_.TransDLLSystemInfo);
  all &= Bind(module_, "ConvertFrameToMovie", api_.ConvertFrameToMovie);
  all &= Bind(module_, "CheckDestFormat", api_.CheckDestFormat);
  all &= Bind(module_, "InitDestBIHeader", api_.InitDestBIHeader);
  all &= Bind(module_, "GetDestFormat", api_.GetDestFormat);
  all &= Bind(module_, "_GetNumberOfVideoSize@0", api_.GetNumberOfVideoSize);
  all &= Bind(module_, "_GetCCDInformation@8", api_.GetCCDInformation);
  all &= Bind(module_, "_RegisterSaveVideoSource@4", api_.RegisterSaveVideoSource);
  all &= Bind(module_, "_RegisterSaveVideoFormat@4", api_.RegisterSaveVideoFormat);
  all &= Bind(module_, "_ConfigInit@0", api_.ConfigInit);
  all &= Bind(module_, "_ConfigRemove@0", api_.ConfigRemove);
  all &= Bind(module_, "cfa", api_.cfa);
  return all;
}

}  // namespace lumo::controller_test
