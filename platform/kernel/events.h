// Dispatcher events and waiting on them.
#pragma once

#include "platform/kernel/kernel_types.h"

enum EVENT_TYPE : int32_t {
  NotificationEvent = 0,     // stays signalled until cleared
  SynchronizationEvent = 1,  // a satisfied wait clears it
};

enum KWAIT_REASON : int32_t {
  Executive = 0,
};

// The event's whole state lives in the caller's memory, as the driver model requires.
struct KEVENT {
  EVENT_TYPE Type;
  volatile LONG SignalState;
};
using PKEVENT = KEVENT*;

using KPRIORITY = LONG;
constexpr KPRIORITY IO_NO_INCREMENT = 0;

// A null event is ignored (a wait for one fails with STATUS_INVALID_PARAMETER).
LUMO_KERNEL_API void KeInitializeEvent(PKEVENT event, EVENT_TYPE type, BOOLEAN state);
// Returns the previous state. The event is not touched after it is set, so a waiter may release
// its memory as soon as it wakes.
LUMO_KERNEL_API LONG KeSetEvent(PKEVENT event, KPRIORITY increment, BOOLEAN wait);
LUMO_KERNEL_API void KeClearEvent(PKEVENT event);
LUMO_KERNEL_API LONG KeReadStateEvent(PKEVENT event);
// A null timeout waits without limit; a negative one is relative, in 100 ns units.
// STATUS_SUCCESS or STATUS_TIMEOUT.
LUMO_KERNEL_API NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason,
                                               KPROCESSOR_MODE mode, BOOLEAN alertable,
                                               PLARGE_INTEGER timeout);
