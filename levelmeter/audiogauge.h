// AUDIOGAUGE.DLL as its clients call it: the C names of its exports (the export table gives the
// decorated ones), the event-value record, the event codes and the meter's private messages.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

#define AUDIOGAUGE_API extern "C" __attribute__((visibility("default")))

struct LevelEventValues {
  uint16_t LevelMin;
  uint16_t LevelLow;
  uint16_t LevelHigh;
  uint16_t LevelMax;
};
static_assert(sizeof(LevelEventValues) == 8);

// Mask bits of lmSetEventValue.
constexpr uint32_t kLevelMinBit = 1;
constexpr uint32_t kLevelLowBit = 2;
constexpr uint32_t kLevelHighBit = 4;
constexpr uint32_t kLevelMaxBit = 8;

// Zone changes, to the callback procedure and the callback window.
constexpr uint32_t kLevelEnteredLoud = 100;
constexpr uint32_t kLevelEnteredQuiet = 101;
constexpr uint32_t kLevelRoseToMiddle = 102;
constexpr uint32_t kLevelFellToMiddle = 103;
// Pace of level blocks in the last tick, to the meter's parent with the callback message.
constexpr uint32_t kLevelBlocksTooFew = 200;
constexpr uint32_t kLevelBlocksTooMany = 201;

// Private messages of the meter window.
constexpr UINT kMeterSetRange = 0x400;  // lParam: low word LevelMax, high word LevelMin
constexpr UINT kMeterNothing = 0x401;
constexpr UINT kMeterMonitor = 0x403;  // wParam 1 start, 0 stop
constexpr UINT kMeterSetLow = 0x404;   // wParam: LevelLow
constexpr UINT kMeterSetHigh = 0x405;  // wParam: LevelHigh
constexpr UINT kMeterStartTicks = 0x406;
constexpr UINT kMeterStopTicks = 0x407;
constexpr UINT kMeterGetRate = 0x408;

// Event code, current level, user value.
using LevelMeterCallback = void (*)(uint32_t code, uint32_t level, uint32_t user);

AUDIOGAUGE_API HWND lmCreateLevelMeter(HWND parent, DWORD exStyle, DWORD style, int x, int y,
                                       int width, int height, int32_t reserved);
AUDIOGAUGE_API int32_t lmDestroyLevelMeter();
AUDIOGAUGE_API int32_t lmInitLevelMeter();
AUDIOGAUGE_API int32_t lmSetCallBackMessage(HWND window, UINT message);
AUDIOGAUGE_API int32_t lmSetCallBackProc(LevelMeterCallback procedure, uint32_t user);
AUDIOGAUGE_API int32_t lmSetEventValue(const LevelEventValues* values, uint32_t mask);
AUDIOGAUGE_API int32_t lmGetEventValue(LevelEventValues* values);
AUDIOGAUGE_API int32_t lmMonitor(int32_t start);
AUDIOGAUGE_API int32_t lmSetLevelVal(float gain);
AUDIOGAUGE_API float lmGetLevelVal();
AUDIOGAUGE_API int32_t lmGetSamplingRate();
AUDIOGAUGE_API int32_t lmSetupSampling();
AUDIOGAUGE_API int32_t lmShatDownSampling();
