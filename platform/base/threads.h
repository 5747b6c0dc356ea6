// Threads, waits, critical sections, events, semaphores and interlocked operations.
#pragma once

#include <pthread.h>

#include "platform/base/modules.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

LUMO_BASE_API HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD flags, LPDWORD threadId);
LUMO_BASE_API DWORD ResumeThread(HANDLE thread);
// A priority the host refuses is kept as asked but has no effect.
LUMO_BASE_API BOOL SetThreadPriority(HANDLE thread, int priority);
LUMO_BASE_API int GetThreadPriority(HANDLE thread);
LUMO_BASE_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
LUMO_BASE_API DWORD GetCurrentThreadId();
LUMO_BASE_API DWORD GetCurrentProcessId();

// Threads (signalled when they end), events and semaphores.
LUMO_BASE_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
LUMO_BASE_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                           DWORD milliseconds);

LUMO_BASE_API HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState,
                                  LPCSTR name);
LUMO_BASE_API BOOL SetEvent(HANDLE event);
LUMO_BASE_API BOOL ResetEvent(HANDLE event);
LUMO_BASE_API HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount,
                                      LPCSTR name);
LUMO_BASE_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

LUMO_BASE_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void EnterCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void LeaveCriticalSection(LPCRITICAL_SECTION section);

LUMO_BASE_API void Sleep(DWORD milliseconds);

inline LONG InterlockedIncrement(LONG volatile* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}
