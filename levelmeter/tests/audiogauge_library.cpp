#include "levelmeter/tests/audiogauge_library.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace lumo::levelmeter::test {
namespace {

template <typename Function>
void Bind(HMODULE module, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(GetProcAddress(module, name));
  EXPECT_NE(function, nullptr) << name;
}

}  // namespace

AudiogaugeLibrary::AudiogaugeLibrary() {
  const auto path = lumo::test::StageDir() / "lib" / "lumo" / "twain_32" / "AUDIOGAUGE.DLL";
  module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    ADD_FAILURE() << "cannot load " << path;
    return;
  }
  Bind(module, "_lmCreateLevelMeter@32", CreateLevelMeter);
  Bind(module, "_lmDestroyLevelMeter@0", DestroyLevelMeter);
  Bind(module, "_lmInitLevelMeter@0", InitLevelMeter);
  Bind(module, "_lmSetCallBackMessage@8", SetCallBackMessage);
  Bind(module, "_lmSetCallBackProc@8", SetCallBackProc);
  Bind(module, "_lmSetEventValue@8", SetEventValue);
  Bind(module, "_lmGetEventValue@4", GetEventValue);
  Bind(module, "_lmMonitor@4", Monitor);
  Bind(module, "_lmSetLevelVal@4", SetLevelVal);
  Bind(module, "_lmGetLevelVal@0", GetLevelVal);
  Bind(module, "_lmGetSamplingRate@0", GetSamplingRate);
  Bind(module, "_lmSetupSampling@0", SetupSampling);
  Bind(module, "_lmShatDownSampling@0", ShatDownSampling);
}

AudiogaugeLibrary::~AudiogaugeLibrary() {
  if (module != nullptr) FreeLibrary(module);
}

}  // namespace lumo::levelmeter::test
