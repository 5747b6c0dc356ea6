/*
 * Loads the two libraries and looks up each export by name, handing the object out only when every
 * lookup succeeded. On an early return the unique_ptr destroys the partly filled object, and its
 * destructor frees whichever library was already loaded.
 */
#include "integrations/client/controller_binding.h"

#include "platform/base/modules.h"

namespace lumo::capture {

std::unique_ptr<ControllerBinding> ControllerBinding::Load(std::string* error) {
  std::unique_ptr<ControllerBinding> b(new ControllerBinding);
  const std::string folder = base::PlatformLibraryFolder();
  // LUMOCLR is bound as well: its source record holds the shutter and gain the exposure chose.
  for (auto [file, module] :
       {std::pair{"LUMOCLR.DLL", &b->colour_}, std::pair{"LUMOPLUG.DLL", &b->controller_}}) {
    const std::string path = folder + "/" + file;
    *module = LoadLibraryA(path.c_str());
    if (*module == nullptr) {
      *error = "cannot load " + path;
      return nullptr;
    }
  }

  bool complete = true;
  // The target's own type supplies the cast: `target` is a pointer to the member, so removing one
  // pointer level gives the member's type, such as const int32_t* for cfa.
  auto bind = [&](HMODULE module, const char* file, const char* name, auto* target) {
    using Function = std::remove_pointer_t<decltype(target)>;
    *target = reinterpret_cast<Function>(GetProcAddress(module, name));
    // The first missing name is the one reported; later lookups still run but leave the text
    // alone.
    if (*target == nullptr && complete) {
      *error = std::string(name) + " is missing from " + file;
      complete = false;
    }
  };
  HMODULE plug = b->controller_;
  const char* plugFile = "LUMOPLUG.DLL";
  bind(plug, plugFile, "OpenPlugIn", &b->OpenPlugIn);
  bind(plug, plugFile, "CaptureFromDevice", &b->CaptureFromDevice);
  bind(plug, plugFile, "GetOneFrameFromDevice", &b->GetOneFrameFromDevice);
  bind(plug, plugFile, "ConvertFrameToMovie", &b->ConvertFrameToMovie);
  bind(plug, plugFile, "ClosePlugIn", &b->ClosePlugIn);
  bind(plug, plugFile, "GetHardwareInfo", &b->GetHardwareInfo);
  bind(plug, plugFile, "TransDLLSystemInfo", &b->TransDLLSystemInfo);
  bind(plug, plugFile, "CheckDestFormat", &b->CheckDestFormat);
  bind(plug, plugFile, "InitDestBIHeader", &b->InitDestBIHeader);
  bind(plug, plugFile, "GetDestFormat", &b->GetDestFormat);
  // These two are exported under decorated stdcall names, where the number after @ is the size of
  // the arguments in bytes: 8 for GetCCDInformation's two.
  bind(plug, plugFile, "_GetNumberOfVideoSize@0", &b->GetNumberOfVideoSize);
  bind(plug, plugFile, "_GetCCDInformation@8", &b->GetCCDInformation);
  // This export is a variable, so the lookup gives its address and each read through it sees the
  // current value.
  bind(plug, plugFile, "cfa", &b->cfa);
  bind(b->colour_, "LUMOCLR.DLL", "GetCSVideoSource", &b->GetCSVideoSource);
  bind(b->colour_, "LUMOCLR.DLL", "GetCSVideoFormat", &b->GetCSVideoFormat);
  bind(b->colour_, "LUMOCLR.DLL", "SetCSVideoSource", &b->SetCSVideoSource);
  if (!complete) return nullptr;
  return b;
}

// The bound pointers lead into these libraries, so none of them may be used after this.
ControllerBinding::~ControllerBinding() {
  if (colour_ != nullptr) FreeLibrary(colour_);
  if (controller_ != nullptr) FreeLibrary(controller_);
}

}  // namespace lumo::capture
