// The one meter of the process: its proxy and meter windows, the client it reports to, the sound
// input it listens to and the tick that checks the pace of level blocks. Each call here is one
// export's whole behaviour.
#pragma once

#include "levelmeter/audiogauge.h"

namespace lumo::levelmeter {

HWND CreateMeter(HWND parent, DWORD exStyle, DWORD style, int x, int y, int width, int height);
void DestroyMeter();
bool EnsureProxy();
bool SetCallbackMessage(HWND window, UINT message);
void SetCallbackProcedure(LevelMeterCallback procedure, uint32_t user);
bool SetEventValues(const LevelEventValues& values, uint32_t mask);
LevelEventValues EventValues();
// True when monitoring changed.
bool Monitor(bool start);
bool SetGain(float gain);
float Gain();
int LastRate();
bool StartTicks();
bool StopTicks();

}  // namespace lumo::levelmeter
