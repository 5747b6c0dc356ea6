// AUDIOGAUGE.DLL loaded from the staged tree and bound by its given export names, as the TWAIN
// data source binds it.
#pragma once

#include "levelmeter/audiogauge.h"
#include "platform/base/modules.h"
#include "tests/support/staged_library.h"

namespace lumo::levelmeter::test {

// One loaded copy of the library with its exports as typed members, called like plain functions.
struct AudiogaugeLibrary {
  AudiogaugeLibrary();
  // Not copied, since the pointers lead into the module that `library` loaded.
  AudiogaugeLibrary(const AudiogaugeLibrary&) = delete;
  AudiogaugeLibrary& operator=(const AudiogaugeLibrary&) = delete;

  // Must stay ahead of `module`: members are initialised in the order they are declared, and
  // `module` is read from this one.
  lumo::test::StagedLibrary library;
  HMODULE module = library.module();
  // decltype takes each signature from the export's own declaration, so the two cannot drift
  // apart.
  decltype(&lmCreateLevelMeter) CreateLevelMeter = nullptr;
  decltype(&lmDestroyLevelMeter) DestroyLevelMeter = nullptr;
  decltype(&lmInitLevelMeter) InitLevelMeter = nullptr;
  decltype(&lmSetCallBackMessage) SetCallBackMessage = nullptr;
  decltype(&lmSetCallBackProc) SetCallBackProc = nullptr;
  decltype(&lmSetEventValue) SetEventValue = nullptr;
  decltype(&lmGetEventValue) GetEventValue = nullptr;
  decltype(&lmMonitor) Monitor = nullptr;
  decltype(&lmSetLevelVal) SetLevelVal = nullptr;
  decltype(&lmGetLevelVal) GetLevelVal = nullptr;
  decltype(&lmGetSamplingRate) GetSamplingRate = nullptr;
  decltype(&lmSetupSampling) SetupSampling = nullptr;
  decltype(&lmShatDownSampling) ShatDownSampling = nullptr;
};

}  // namespace lumo::levelmeter::test
