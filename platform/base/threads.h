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
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;  // the most objects one wait accepts

constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// A thread runs `start` and ends with its result as exit code; its handle is signalled then.
// With CREATE_SUSPENDED it waits for ResumeThread. Null on failure.
LUMO_BASE_API HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD flags, LPDWORD threadId);
// Returns the previous suspend count, 0xFFFFFFFF for a handle that is not a thread.
LUMO_BASE_API DWORD ResumeThread(HANDLE thread);
// The calling thread, as a handle that needs no closing.
LUMO_BASE_API HANDLE GetCurrentThread();
// Priorities become nice values of the thread; real-time scheduling is never used. A priority the
// host refuses is kept as asked but has no effect.
LUMO_BASE_API BOOL SetThreadPriority(HANDLE thread, int priority);
LUMO_BASE_API int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs.
LUMO_BASE_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
LUMO_BASE_API DWORD GetCurrentThreadId();
LUMO_BASE_API DWORD GetCurrentProcessId();

// Threads (signalled when they end), events and semaphores. Timeouts are real milliseconds.
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that cannot be waited on, with
// ERROR_INVALID_PARAMETER for no objects, too many, or one object twice in a wait for all.
LUMO_BASE_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
LUMO_BASE_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                           DWORD milliseconds);

// A name makes the object shared within this process: creating an existing name opens it
// (ERROR_ALREADY_EXISTS); a name held by another kind of object fails (ERROR_INVALID_HANDLE).
LUMO_BASE_API HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
LUMO_BASE_API BOOL SetEvent(HANDLE event);
LUMO_BASE_API BOOL ResetEvent(HANDLE event);
// Fails (ERROR_INVALID_PARAMETER) unless 0 <= initialCount <= maximumCount and 0 < maximumCount.
LUMO_BASE_API HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount,
                                      LPCSTR name);
// A release that would pass the maximum fails (ERROR_TOO_MANY_POSTS) and changes nothing.
LUMO_BASE_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Recursive: the owning thread may enter again and leaves as often as it entered.
LUMO_BASE_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void EnterCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
LUMO_BASE_API void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Real time, whatever clock a test installed; 0 gives up the rest of the time slice.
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
