// Interlocked operations of the driver model; the 32-bit ones are the platform's own.
#pragma once

#include "platform/base/threads.h"
#include "platform/kernel/kernel_types.h"

inline CHAR InterlockedExchange8(CHAR volatile* target, CHAR value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
