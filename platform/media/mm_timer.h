// The multimedia timer: periodic and one-shot callbacks on a thread of its own, timed by the
// platform's millisecond clock (so a test clock drives them too). A periodic timer that falls
// behind fires once for every period that has passed.
#pragma once

#include "platform/media/media_types.h"

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

constexpr UINT kTimerPeriodMin = 1;
constexpr UINT kTimerPeriodMax = 1000000;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};

using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);

// The timer's id, or 0 when the delay is outside 1 .. 1000000 ms, the callback is null or the
// flags ask for anything but a function callback.
LUMO_MEDIA_API UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback,
                                 DWORD_PTR user, UINT flags);
// Once it returns no new callback of the timer starts; one already running may finish. It may be
// called from inside the timer's own callback.
LUMO_MEDIA_API MMRESULT timeKillEvent(UINT timerId);
LUMO_MEDIA_API MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
LUMO_MEDIA_API MMRESULT timeBeginPeriod(UINT period);
LUMO_MEDIA_API MMRESULT timeEndPeriod(UINT period);
