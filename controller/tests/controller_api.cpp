/*
 * Looks up the controller's exports by name in a loaded module and stores their addresses in a
 * ControllerApi. One template serves functions and variables alike, and the caller learns from a
 * single result whether the whole set was found.
 */
#include "controller/tests/controller_api.h"

namespace lumo::controller_test {
namespace {

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return function != nullptr;
}

}  // namespace

// Uses &= rather than &&, so a missing export does not stop the later lookups: its pointer becomes
// null and the result false.
bool BindControllerApi(HMODULE module, ControllerApi& api) {
  bool all = true;
  all &= Bind(module, "OpenPlugIn", api.OpenPlugIn);
  all &= Bind(module, "CaptureFromDevice", api.CaptureFromDevice);
  all &= Bind(module, "GetOneFrameFromDevice", api.GetOneFrameFromDevice);
  all &= Bind(module, "ClosePlugIn", api.ClosePlugIn);
  all &= Bind(module, "GetHardwareInfo", api.GetHardwareInfo);
  all &= Bind(module, "TransDLLSystemInfo", api.TransDLLSystemInfo);
  all &= Bind(module, "ConvertFrameToMovie", api.ConvertFrameToMovie);
  all &= Bind(module, "CheckDestFormat", api.CheckDestFormat);
  all &= Bind(module, "InitDestBIHeader", api.InitDestBIHeader);
  all &= Bind(module, "GetDestFormat", api.GetDestFormat);
  // Decorated 32-bit stdcall names: the number after @ is the size of the arguments in bytes, so
  // @8 stands for two of four bytes.
  all &= Bind(module, "_GetNumberOfVideoSize@0", api.GetNumberOfVideoSize);
  all &= Bind(module, "_GetCCDInformation@8", api.GetCCDInformation);
  all &= Bind(module, "_RegisterSaveVideoSource@4", api.RegisterSaveVideoSource);
  all &= Bind(module, "_RegisterSaveVideoFormat@4", api.RegisterSaveVideoFormat);
  all &= Bind(module, "_ConfigInit@0", api.ConfigInit);
  all &= Bind(module, "_ConfigRemove@0", api.ConfigRemove);
  all &= Bind(module, "VideoSourceDialog", api.VideoSourceDialog);
  all &= Bind(module, "VideoFormatDialog", api.VideoFormatDialog);
  all &= Bind(module, "_ConfigDialog@4", api.ConfigDialog);
  // The last two are variables, so the address found is that of the data itself.
  all &= Bind(module, "cfa", api.cfa);
  all &= Bind(module, "hwndSourceDialog", api.hwndSourceDialog);
  return all;
}

}  // namespace lumo::controller_test
