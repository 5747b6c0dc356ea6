// Threads are detached pthreads; a thread's object lives on while either its handle or the
// thread itself still refers to it. Every waitable state (thread ended, event set, semaphore
// count) changes under the one wait-state lock, so a wait for several objects sees them all at
// one moment.
#include "platform/base/threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

// Builds Win32-style threads, waits, events, semaphores and critical sections on pthreads. Handles
// resolve to shared objects whose state is guarded by the mutex in TheWaitState(), and code that
// changes it wakes sleepers through the one condition variable there. CreateThread passes a shared
// pointer to RunThread, which publishes its tid, waits until it is not suspended, runs the start
// routine and then marks the object finished. Named events and semaphores go through
// CreateNamedOrNew, which has a separate lock. Critical sections are plain recursive mutexes
// outside this scheme.
const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Sharing from this lets LookupThread turn the raw currentThread pointer into an owning reference.
// Nothing sets finished back to false, so an ended thread stays signalled for every later wait.
class ThreadObject final : public WaitableObject,
                           public std::enable_shared_from_this<ThreadObject> {
 public:
  // A suspended thread starts with a count of 1, so a single ResumeThread lets it run.
  ThreadObject(LPTHREAD_START_ROUTINE start, void* parameter, bool suspended)
      : start(start), parameter(parameter), suspendCount(suspended ? 1 : 0) {}
  bool IsSignalled() const override { return finished; }

  const LPTHREAD_START_ROUTINE start;
  void* const parameter;
  // Under the wait-state lock:
  DWORD suspendCount;
  // Zero means the thread has not started yet; CreateThread does not return a handle until this is
  // set.
  pid_t tid = 0;
  bool finished = false;
  // STILL_ACTIVE is 259, so a start routine that returns 259 looks as if it were still running to
  // a caller that checks only the exit code.
  DWORD exitCode = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
};

// Satisfy uses up the signal of an auto-reset event, while a manual-reset event stays set until
// ResetEvent.
class EventObject final : public WaitableObject {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}
  bool IsSignalled() const override { return signalled; }
  void Satisfy() override {
    if (!manualReset) signalled = false;
  }

  const bool manualReset;
  bool signalled;  // under the wait-state lock
};

// Keeps 0 <= count <= maximum. CreateSemaphoreA checks the starting values and ReleaseSemaphore
// the upper bound; Satisfy checks nothing, so it may run only while count is above zero, under the
// same lock as that test.
class SemaphoreObject final : public WaitableObject {
 public:
  SemaphoreObject(LONG count, LONG maximum) : maximum(maximum), count(count) {}
  bool IsSignalled() const override { return count > 0; }
  void Satisfy() override { --count; }

  const LONG maximum;
  LONG count;  // under the wait-state lock
};

// The running thread's object when we created it; other threads keep their priority here.
thread_local ThreadObject* currentThread = nullptr;
thread_local int foreignThreadPriority = THREAD_PRIORITY_NORMAL;

// The pthread entry point. It takes over the heap-allocated shared pointer from CreateThread, so
// the object survives even if the creator closes the handle at once.
void* RunThread(void* handoff) {
  std::shared_ptr<ThreadObject> self;
  {
    std::unique_ptr<std::shared_ptr<ThreadObject>> owned(
        static_cast<std::shared_ptr<ThreadObject>*>(handoff));
    self = std::move(*owned);
  }
  WaitState& state = TheWaitState();
  {
    std::unique_lock lock(state.mutex);
    // Published before the suspend wait, because CreateThread blocks until the tid is set; the
    // other order would hang the creation of a suspended thread.
    self->tid = gettid();
    state.changed.notify_all();
    // The condition variable also signals unrelated changes, so the count is tested again after
    // each wake. The wait releases the lock, which lets ResumeThread lower the count.
    state.changed.wait(lock, [&] { return self->suspendCount == 0; });
  }
  currentThread = self.get();
  const DWORD exitCode = self->start(self->parameter);
  // Destructors of thread-local objects run after this function has returned and self is gone, so
  // the pointer must not be left behind.
  currentThread = nullptr;
  {
    std::lock_guard lock(state.mutex);
    // Code and flag change under one lock, so whoever sees finished also reads the final exit
    // code. The thread is still alive here, which is what SetThreadPriority relies on when it uses
    // the tid.
    self->exitCode = exitCode;
    self->finished = true;
  }
  state.changed.notify_all();
  return nullptr;
}

// Nice values for the priorities; real-time scheduling classes are never used.
struct PriorityNice {
  int priority;
  int nice;
};
constexpr PriorityNice kNiceByPriority[] = {
    {THREAD_PRIORITY_IDLE, 19},           {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_BELOW_NORMAL, 5},    {THREAD_PRIORITY_NORMAL, 0},
    {THREAD_PRIORITY_ABOVE_NORMAL, -5},   {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
};

// The nice value a priority stands for; false for a value that is no priority.
bool NiceForPriority(int priority, int* nice) {
  // Only exact matches count: THREAD_PRIORITY_LOWEST (-2) gives nice 10, while 3 has no entry and
  // leaves *nice unwritten.
  for (const PriorityNice& entry : kNiceByPriority) {
    if (entry.priority == priority) {
      *nice = entry.nice;
      return true;
    }
  }
  return false;
}

// An unprivileged process may not raise its priority; that refusal is ignored on purpose.
void ApplyNice(pid_t tid, int nice) { (void)setpriority(PRIO_PROCESS, tid, nice); }

// The pseudo-handle gives null on a thread that CreateThread did not start. The priority functions
// handle that case beforehand; the other callers report ERROR_INVALID_HANDLE.
std::shared_ptr<ThreadObject> LookupThread(HANDLE thread) {
  if (thread == kCurrentThreadPseudoHandle) {
    return currentThread != nullptr ? currentThread->shared_from_this() : nullptr;
  }
  return LookupHandleAs<ThreadObject>(thread);
}

// Objects created with a name, so that a second creation opens the first one.
struct NamedObjects {
  std::mutex mutex;
  // Weak pointers, so a name does not keep its object alive. An expired entry stays in the map and
  // is filled again when the name is next created.
  std::map<std::string, std::weak_ptr<WaitableObject>> byName;
};

NamedObjects& TheNamedObjects() {
  // Allocated once and not deleted, so threads still running during static destruction can use it.
  static NamedObjects* names = new NamedObjects;
  return *names;
}

// Creates the object (or opens the one of that name) and returns a new handle to it.
template <typename T, typename Make>
HANDLE CreateNamedOrNew(LPCSTR name, Make make) {
  if (name == nullptr || *name == '\0') {
    HANDLE handle = AddHandle(make());
    // Success sets the last error too, since it is how a caller tells a new object from an opened
    // one. It is set after AddHandle, so nothing done there can overwrite it.
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  NamedObjects& names = TheNamedObjects();
  // Held from lookup to insertion; otherwise two threads creating the same name could each make an
  // object.
  std::lock_guard lock(names.mutex);
  // An unknown name inserts an empty weak pointer, whose lock() is null just like that of an
  // expired object, so both cases go on to create.
  std::weak_ptr<WaitableObject>& entry = names.byName[name];
  if (std::shared_ptr<WaitableObject> existing = entry.lock()) {
    if (std::dynamic_pointer_cast<T>(existing) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // The existing object keeps its state: make is not called, so the initial values passed for
    // this creation have no effect.
    HANDLE handle = AddHandle(std::move(existing));
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  std::shared_ptr<T> created = make();
  entry = created;
  HANDLE handle = AddHandle(std::move(created));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

}  // namespace
}  // namespace lumo::base

using namespace lumo::base;

HANDLE CreateThread(void*, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FailOnException<HANDLE>(nullptr, [&]() -> HANDLE {
    auto thread = std::make_shared<ThreadObject>(start, parameter, (flags & CREATE_SUSPENDED) != 0);
    auto handoff = std::make_unique<std::shared_ptr<ThreadObject>>(thread);
    // The handle exists before the thread does, so an exception up to this point leaves no thread
    // running.
    HANDLE handle = AddHandle(thread);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The size asked for is what the thread commits at first; its stack is never smaller than
    // the default, as the platform's reservation never was.
    size_t defaultStack = 0;
    pthread_attr_getstacksize(&attributes, &defaultStack);
    if (stackSize > defaultStack) pthread_attr_setstacksize(&attributes, stackSize);
    pthread_t unused;
    // Only a raw pointer is passed, so if creation fails the unique_ptr still owns the cell and
    // frees it.
    const int failed = pthread_create(&unused, &attributes, RunThread, handoff.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
      CloseHandle(handle);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    handoff.release();  // the thread owns it now

    WaitState& state = TheWaitState();
    std::unique_lock lock(state.mutex);
    // Once set, the tid is not cleared, so this also ends when the new thread has already
    // finished. Waiting here means no caller can reach the object through its handle while the tid
    // is 0.
    state.changed.wait(lock, [&] { return thread->tid != 0; });
    if (threadId != nullptr) *threadId = static_cast<DWORD>(thread->tid);
    return handle;
  });
}

// A result of 1 means this call let the thread start; 0 means it was not suspended, and the count
// stays at 0.
DWORD ResumeThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = LookupThread(handle);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFF;
  }
  WaitState& state = TheWaitState();
  DWORD previous;
  {
    std::lock_guard lock(state.mutex);
    previous = thread->suspendCount;
    if (thread->suspendCount > 0) --thread->suspendCount;
  }
  // Everyone is woken because all waiters share one condition variable, and notify_one could pick
  // a waiter for something else.
  state.changed.notify_all();
  return previous;
}

// The value is resolved on the thread that uses it, so handing it to another thread makes it mean
// that other thread.
HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

BOOL SetThreadPriority(HANDLE handle, int priority) {
  int nice;
  if (!NiceForPriority(priority, &nice)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A thread not started by CreateThread has no object, so its priority lives in a thread-local
  // variable that needs no lock.
  if (handle == kCurrentThreadPseudoHandle && currentThread == nullptr) {
    foreignThreadPriority = priority;
    ApplyNice(gettid(), nice);
    return TRUE;
  }
  std::shared_ptr<ThreadObject> thread = LookupThread(handle);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Under the lock an unfinished thread is still alive, so its tid is still its own.
  std::lock_guard lock(TheWaitState().mutex);
  thread->priority = priority;
  if (!thread->finished) ApplyNice(thread->tid, nice);
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  if (handle == kCurrentThreadPseudoHandle && currentThread == nullptr) {
    return foreignThreadPriority;
  }
  std::shared_ptr<ThreadObject> thread = LookupThread(handle);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard lock(TheWaitState().mutex);
  return thread->priority;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  std::shared_ptr<ThreadObject> thread = LookupThread(handle);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(TheWaitState().mutex);
  *exitCode = thread->exitCode;
  return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // These references keep the objects alive for the whole wait, even if another thread closes the
  // handles meanwhile.
  std::array<std::shared_ptr<WaitableObject>, MAXIMUM_WAIT_OBJECTS> objects;
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = LookupHandleAs<WaitableObject>(handles[i]);
    if (objects[i] == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Waiting for all of one object twice would have to take it twice at one moment.
    for (DWORD j = 0; waitAll && j < i; ++j) {
      // Objects are compared, not handles, so two handles opened on one named event are caught as
      // well.
      if (objects[j] == objects[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }
  return WaitForObjects(objects.data(), count, waitAll != FALSE, milliseconds);
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return FailOnException<HANDLE>(nullptr, [&] {
    return CreateNamedOrNew<EventObject>(name, [&] {
      return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    });
  });
}

namespace {

// Sets or clears an event under the wait-state lock and wakes the waiters.
BOOL SetEventState(HANDLE handle, bool signalled) {
  std::shared_ptr<EventObject> event = LookupHandleAs<EventObject>(handle);
  if (event == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  WaitState& state = TheWaitState();
  {
    std::lock_guard lock(state.mutex);
    event->signalled = signalled;
  }
  // Clearing an event cannot end anyone's wait, so only setting it needs a wake-up.
  if (signalled) state.changed.notify_all();
  return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateSemaphoreA(void*, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FailOnException<HANDLE>(nullptr, [&] {
    return CreateNamedOrNew<SemaphoreObject>(
        name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
  });
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  std::shared_ptr<SemaphoreObject> semaphore = LookupHandleAs<SemaphoreObject>(handle);
  if (semaphore == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WaitState& state = TheWaitState();
  {
    std::lock_guard lock(state.mutex);
    // Written as a subtraction because count + releaseCount could overflow. With maximum 5 and
    // count 3, releasing 3 is refused since 3 > 2, while releasing 2 brings the count to 5.
    if (releaseCount > semaphore->maximum - semaphore->count) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return FALSE;
    }
    if (previousCount != nullptr) *previousCount = semaphore->count;
    semaphore->count += releaseCount;
  }
  // One release can add several units, so several waiters may be able to go on.
  state.changed.notify_all();
  return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) return;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Without the recursive type, a thread entering a section it already owns could block on itself.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  // POSIX leaves destroying a locked mutex undefined, so the section must have been left by
  // everyone first.
  if (section != nullptr) pthread_mutex_destroy(&section->mutex);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section != nullptr) pthread_mutex_lock(&section->mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  // The owner's own try also succeeds and adds a level, which needs its own LeaveCriticalSection.
  // A null section gives FALSE.
  return section != nullptr && pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section != nullptr) pthread_mutex_unlock(&section->mutex);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // INFINITE is a finite number of milliseconds, about 49.7 days, so that one value is slept again
  // and again; others sleep once.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  } while (milliseconds == INFINITE);
}
