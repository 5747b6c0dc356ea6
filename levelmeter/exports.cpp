// The library's exports: thin guards around the one meter of the process. No exception leaves
// them.
#include "levelmeter/audiogauge.h"
#include "levelmeter/level_meter.h"
#include "platform/base/last_error.h"

namespace lm = lumo::levelmeter;
using lumo::base::FailOnException;

AUDIOGAUGE_API HWND lmCreateLevelMeter(HWND parent, DWORD exStyle, DWORD style, int x, int y,
                                       int width, int height, int32_t /*reserved*/) {
  // An exception reaches the client as a null window, the same as a failed creation.
  return FailOnException<HWND>(
      nullptr, [&] { return lm::CreateMeter(parent, exStyle, style, x, y, width, height); });
}

AUDIOGAUGE_API int32_t lmDestroyLevelMeter() {
  // The fallback is 1 too, so the client gets 1 whether or not the teardown throws.
  return FailOnException(1, [] {
    lm::DestroyMeter();
    return 1;
  });
}

AUDIOGAUGE_API int32_t lmInitLevelMeter() {
  // Creating the proxy early is optional: creating a meter or starting to monitor also ensures it.
  return FailOnException(0, [] { return lm::EnsureProxy() ? 1 : 0; });
}

AUDIOGAUGE_API int32_t lmSetCallBackMessage(HWND window, UINT message) {
  return lm::SetCallbackMessage(window, message) ? 1 : 0;
}

AUDIOGAUGE_API int32_t lmSetCallBackProc(LevelMeterCallback procedure, uint32_t user) {
  // A null procedure is accepted and turns the direct calls off.
  lm::SetCallbackProcedure(procedure, user);
  return 1;
}

AUDIOGAUGE_API int32_t lmSetEventValue(const LevelEventValues* values, uint32_t mask) {
  if (values == nullptr) return 0;
  return lm::SetEventValues(*values, mask) ? 1 : 0;
}

AUDIOGAUGE_API int32_t lmGetEventValue(LevelEventValues* values) {
  if (values == nullptr) return 0;
  *values = lm::EventValues();
  return 1;
}

AUDIOGAUGE_API int32_t lmMonitor(int32_t start) {
  // Gives 0 also when nothing changes: a start while running or a stop while idle.
  return FailOnException(0, [&] { return lm::Monitor(start != 0) ? 1 : 0; });
}

AUDIOGAUGE_API int32_t lmSetLevelVal(float gain) { return lm::SetGain(gain) ? 1 : 0; }

AUDIOGAUGE_API float lmGetLevelVal() { return lm::Gain(); }

// The block count of the last finished tick: 0 before the first, and kept after the ticks stop.
AUDIOGAUGE_API int32_t lmGetSamplingRate() { return lm::LastRate(); }

AUDIOGAUGE_API int32_t lmSetupSampling() {
  // Gives 0 when the ticks already run, so 0 does not always mean that there is no timer.
  return FailOnException(0, [] { return lm::StartTicks() ? 1 : 0; });
}

AUDIOGAUGE_API int32_t lmShatDownSampling() {
  return FailOnException(0, [] { return lm::StopTicks() ? 1 : 0; });
}
