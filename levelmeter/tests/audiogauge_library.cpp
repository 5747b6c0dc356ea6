/*
 * Loads the meter library and fills one function pointer for each of its thirteen exports, so that
 * tests call it only through them.
 */
#include "levelmeter/tests/audiogauge_library.h"

namespace lumo::levelmeter::test {

AudiogaugeLibrary::AudiogaugeLibrary() : library("twain_32/AUDIOGAUGE.DLL") {
  // The number after @ counts the bytes of stdcall arguments: eight of four bytes make 32 here.
  library.Bind("_lmCreateLevelMeter@32", CreateLevelMeter);
  library.Bind("_lmDestroyLevelMeter@0", DestroyLevelMeter);
  library.Bind("_lmInitLevelMeter@0", InitLevelMeter);
  library.Bind("_lmSetCallBackMessage@8", SetCallBackMessage);
  library.Bind("_lmSetCallBackProc@8", SetCallBackProc);
  library.Bind("_lmSetEventValue@8", SetEventValue);
  library.Bind("_lmGetEventValue@4", GetEventValue);
  library.Bind("_lmMonitor@4", Monitor);
  library.Bind("_lmSetLevelVal@4", SetLevelVal);
  library.Bind("_lmGetLevelVal@0", GetLevelVal);
  library.Bind("_lmGetSamplingRate@0", GetSamplingRate);
  library.Bind("_lmSetupSampling@0", SetupSampling);
  library.Bind("_lmShatDownSampling@0", ShatDownSampling);
}

}  // namespace lumo::levelmeter::test
