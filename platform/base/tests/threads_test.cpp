/*
 * Exercises the Windows-style thread, event, semaphore, wait and critical-section calls on a Linux
 * host, checking return values, last-error codes and what other threads observe. Helper thread
 * functions receive a pointer to state on the test's stack, or a bare handle, and report back
 * through atomics or their exit code. Tests usually hold such threads at an event, check the state
 * while they are blocked, then signal the event and wait on the thread handle before reading
 * results. That final wait also keeps the stack state valid for as long as the thread uses it.
 */
#include "platform/base/threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"

namespace {

// Closes a handle when the test ends, however it ends.
class ScopedHandle {
 public:
  // Takes ownership of the handle. Null, which the creation calls return on failure, is accepted
  // and not closed.
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  // Copying is disabled because two owners would close the same handle twice.
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Passed by raw pointer to RunGated, so it must stay in place until that thread has ended.
struct GatedThread {
  HANDLE gate;  // the thread waits for it, then ends with `exitCode`
  DWORD exitCode;
  // Zero means the thread has not started running; atomic because the test reads it while the
  // thread may be writing.
  std::atomic<DWORD> ranOnThread{0};
};

// Records its thread id before blocking on the gate, so a non-zero id shows the body has started
// even though the thread has not ended. The return value becomes the exit code.
DWORD RunGated(LPVOID parameter) {
  auto* self = static_cast<GatedThread*>(parameter);
  self->ranOnThread = GetCurrentThreadId();
  WaitForSingleObject(self->gate, INFINITE);
  return self->exitCode;
}

TEST(Threads, HandleIsSignalledWithTheExitCodeWhenTheThreadEnds) {
  ScopedHandle gate(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The gate starts unset, so the thread cannot end before the checks below have seen it running.
  GatedThread state{gate.get(), 42};
  DWORD id = 0;
  ScopedHandle thread(CreateThread(nullptr, 0, RunGated, &state, 0, &id));
  ASSERT_NE(thread.get(), nullptr);

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  // A running thread has no exit code yet, so the query succeeds and yields this marker. The
  // test's own code, 42, differs from it, which keeps the two states distinguishable.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_TIMEOUT);

  SetEvent(gate.get());
  ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(state.ranOnThread.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  // An ended thread stays signalled for every later wait.
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  // The gate is already set, so only the suspended start can hold this thread back.
  ScopedHandle gate(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  GatedThread state{gate.get(), 7};
  ScopedHandle thread(
      CreateThread(nullptr, 64 * 1024, RunGated, &state, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(thread.get(), nullptr);

  // A thread that wrongly started would pass the open gate and most likely end within these 50 ms,
  // signalling its handle.
  EXPECT_EQ(WaitForSingleObject(thread.get(), 50), WAIT_TIMEOUT);
  EXPECT_EQ(state.ranOnThread.load(), 0u);
  // The result is the suspend count before the call: 1 for a thread created suspended. After the
  // thread has ended, the same call below reports 0.
  EXPECT_EQ(ResumeThread(thread.get()), 1u);
  ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
  EXPECT_NE(state.ranOnThread.load(), 0u);
  EXPECT_EQ(ResumeThread(thread.get()), 0u);
}

TEST(Threads, PriorityIsKeptAsAskedAndLoweringReachesTheThread) {
  ScopedHandle gate(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  GatedThread state{gate.get(), 0};
  DWORD id = 0;
  ScopedHandle thread(CreateThread(nullptr, 0, RunGated, &state, 0, &id));
  ASSERT_NE(thread.get(), nullptr);

  EXPECT_EQ(GetThreadPriority(thread.get()), THREAD_PRIORITY_NORMAL);
  // The host may refuse a raised priority; the call succeeds and remembers it anyway.
  EXPECT_TRUE(SetThreadPriority(thread.get(), THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(GetThreadPriority(thread.get()), THREAD_PRIORITY_TIME_CRITICAL);
  // Even the highest level requested must leave the thread under the ordinary scheduling policy
  // rather than a real-time one. The id is passed straight to the host call, so it has to be the
  // kernel's own thread id.
  EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(id)), SCHED_OTHER);

  ASSERT_TRUE(SetThreadPriority(thread.get(), THREAD_PRIORITY_LOWEST));
  // Linux keeps a nice value per thread, so querying by thread id reads this thread alone. The
  // lowest level must appear there as nice 10, proving that the request reached the scheduler and
  // was not merely remembered.
  EXPECT_EQ(getpriority(PRIO_PROCESS, id), 10);
  EXPECT_EQ(GetThreadPriority(thread.get()), THREAD_PRIORITY_LOWEST);

  // Clearing the error first ensures that the code checked below comes from the refused call. The
  // level 7 is rejected and the earlier level stays in force.
  SetLastError(0);
  EXPECT_FALSE(SetThreadPriority(thread.get(), 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetThreadPriority(thread.get()), THREAD_PRIORITY_LOWEST);

  SetEvent(gate.get());
  EXPECT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
}

TEST(Threads, CurrentThreadPseudoHandleCarriesItsOwnPriority) {
  HANDLE self = GetCurrentThread();
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_ABOVE_NORMAL);
  // Puts the level back, because later tests in this process run on the same thread.
  EXPECT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
  // Closing the pseudo-handle must report success.
  EXPECT_TRUE(CloseHandle(self));
}

TEST(Events, AutoResetEventReleasesOneWaitAndManualResetStaysSet) {
  // The second argument selects manual reset and the third the initial state, so this event resets
  // itself and starts set. The first wait consumes that state and the second finds nothing.
  ScopedHandle automatic(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(automatic.get()));
  ASSERT_TRUE(SetEvent(automatic.get()));  // setting twice still releases only one wait
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);

  // With manual reset, a successful wait leaves the event set, so two waits in a row succeed until
  // ResetEvent clears it.
  ScopedHandle manual(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(manual.get()));
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(manual.get()));
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_TIMEOUT);
}

struct EventWaiter {
  HANDLE event;
  std::atomic<int>* woken;
};

// The time limit turns a lost wake-up into exit code 1 instead of a hang, and the counter grows
// only for a wait that really got the event.
DWORD WaitOnceForEvent(LPVOID parameter) {
  auto* waiter = static_cast<EventWaiter*>(parameter);
  if (WaitForSingleObject(waiter->event, 5000) != WAIT_OBJECT_0) return 1;
  ++*waiter->woken;
  return 0;
}

TEST(Events, SettingAnAutoResetEventWakesExactlyOneOfTwoWaiters) {
  ScopedHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<int> woken{0};
  EventWaiter waiter{event.get(), &woken};
  ScopedHandle first(CreateThread(nullptr, 0, WaitOnceForEvent, &waiter, 0, nullptr));
  ScopedHandle second(CreateThread(nullptr, 0, WaitOnceForEvent, &waiter, 0, nullptr));
  const HANDLE threads[] = {first.get(), second.get()};

  // It does not matter whether either thread has reached its wait yet: an auto-reset event stays
  // set until one wait takes it.
  ASSERT_TRUE(SetEvent(event.get()));
  const DWORD ended = WaitForMultipleObjects(2, threads, FALSE, 5000);
  // Success is the index of the ended thread, 0 or 1. The timeout and failure codes are larger, so
  // one comparison rules out both.
  ASSERT_LT(ended, WAIT_OBJECT_0 + 2);
  // Waiting for both must time out, as the other thread is still blocked on an event that the
  // first one has reset.
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 100), WAIT_TIMEOUT);
  EXPECT_EQ(woken.load(), 1);

  // The second signal releases the remaining thread, bringing the count to 2.
  ASSERT_TRUE(SetEvent(event.get()));
  ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(woken.load(), 2);
}

TEST(Semaphores, CountsDownToZeroAndRefusesReleasesBeyondTheMaximum) {
  // Starts at 2 with a maximum of 3, so two waits succeed and the third finds the count at zero.
  ScopedHandle semaphore(CreateSemaphoreA(nullptr, 2, 3, nullptr));
  ASSERT_NE(semaphore.get(), nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_TIMEOUT);

  LONG previous = -1;
  // Raises the count from 0 to 2 and reports the value before the release.
  ASSERT_TRUE(ReleaseSemaphore(semaphore.get(), 2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  // 2 + 2 would exceed the maximum of 3, so the whole release is refused with nothing added. The
  // next release shows this by reporting 2 as the previous count.
  EXPECT_FALSE(ReleaseSemaphore(semaphore.get(), 2, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  ASSERT_TRUE(ReleaseSemaphore(semaphore.get(), 1, &previous));
  EXPECT_EQ(previous, 2);
  // The count is now 2 + 1 = 3, so exactly three waits succeed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseSemaphore(semaphore.get(), 0, nullptr));
}

TEST(Semaphores, CreationRefusesImpossibleCounts) {
  struct Case {
    LONG initial;
    LONG maximum;
  };
  // In order: a negative start, a start above the maximum, a zero maximum and a negative maximum.
  for (const Case& c : {Case{-1, 1}, Case{2, 1}, Case{0, 0}, Case{0, -1}}) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr)
        << c.initial << "/" << c.maximum;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Waits, WaitForAnyReportsTheFirstSignalledObjectAndTakesOnlyIt) {
  ScopedHandle a(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  ScopedHandle b(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  ScopedHandle c(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  const HANDLE objects[] = {a.get(), b.get(), c.get()};
  // Objects at index 1 and 2 are both set, and the lower index wins. Only that auto-reset event is
  // consumed, so the next call returns index 2 and the third finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, objects, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, objects, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, objects, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitForAllTakesNothingUntilEveryObjectIsSignalled) {
  ScopedHandle semaphore(CreateSemaphoreA(nullptr, 1, 1, nullptr));
  ScopedHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  const HANDLE objects[] = {semaphore.get(), event.get()};
  // The semaphore is available but the event is not, so the combined wait has to time out.
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 20), WAIT_TIMEOUT);
  // The semaphore's count was not taken by the failed wait.
  ASSERT_TRUE(SetEvent(event.get()));
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_OBJECT_0);
  // The successful wait took from both objects: the semaphore's count fell from 1 to 0 and the
  // event reset itself.
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST(Waits, TimeoutWaitsAtLeastAsLongAsAsked) {
  ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // A steady clock is unaffected by changes to the system time. Only the lower bound is checked,
  // since a busy machine may wake the thread late.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), 60), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

// The parameter is the event handle itself, not a pointer to it. The delay makes it likely that
// the test is already blocked when the signal comes.
DWORD SetEventLater(LPVOID event) {
  Sleep(30);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

TEST(Waits, InfiniteWaitEndsWhenAnotherThreadSignals) {
  ScopedHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  ScopedHandle thread(CreateThread(nullptr, 0, SetEventLater, event.get(), 0, nullptr));
  EXPECT_EQ(WaitForSingleObject(event.get(), INFINITE), WAIT_OBJECT_0);
  // Waits for the thread as well, so that it has finished with the event before the handles are
  // closed.
  EXPECT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
}

TEST(Waits, RefusesHandlesThatCannotBeWaitedOn) {
  // A registered object with no wait support, which gives a valid handle that still cannot be
  // waited on.
  class NotWaitable : public lumo::base::HandleObject {};
  ScopedHandle plain(lumo::base::AddHandle(std::make_shared<NotWaitable>()));
  HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  ScopedHandle event(CreateEventA(nullptr, TRUE, TRUE, nullptr));

  for (HANDLE bad : {plain.get(), closed, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The first entry is already set, yet the wait must fail: one bad handle spoils the list even
    // when another object could satisfy it.
    const HANDLE pair[] = {event.get(), bad};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
  }
}

TEST(Waits, RefusesBadObjectLists) {
  ScopedHandle event(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  // One entry over the limit. The entries are valid, and repeats are allowed when waiting for any
  // one, so the count alone causes the refusal.
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, event.get());
  const HANDLE twice[] = {event.get(), event.get()};
  struct Case {
    DWORD count;
    const HANDLE* objects;
    BOOL waitAll;
  };
  // In order: an empty list, too many objects, a null list and a duplicate while waiting for all.
  for (const Case& c : {Case{0, twice, FALSE}, Case{MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE},
                        Case{1, nullptr, FALSE}, Case{2, twice, TRUE}}) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.objects, c.waitAll, 0), WAIT_FAILED) << c.count;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The same object twice is fine when any one will do.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

struct NamedWait {
  HANDLE event;
  std::atomic<bool> waiting{false};
};

// Raises the flag just before it blocks and returns the wait's result as the exit code, which lets
// the test see how the wait ended.
DWORD WaitOnNamedEvent(LPVOID parameter) {
  auto* wait = static_cast<NamedWait*>(parameter);
  wait->waiting = true;
  return WaitForSingleObject(wait->event, 5000);
}

TEST(Handles, AWaitKeepsItsObjectAliveAfterItsHandleIsClosed) {
  HANDLE first = CreateEventA(nullptr, FALSE, FALSE, "lumo-test-shared-event");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Creating with a name already in use opens the same event through a second handle. The last
  // error is what tells this apart from a fresh creation, so a successful first call must set it
  // to success.
  ScopedHandle second(CreateEventA(nullptr, FALSE, FALSE, "lumo-test-shared-event"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_NE(first, second.get());

  NamedWait wait{first};
  ScopedHandle thread(CreateThread(nullptr, 0, WaitOnNamedEvent, &wait, 0, nullptr));
  while (!wait.waiting) Sleep(1);
  // The flag only shows that the wait is about to begin, so this pause gives the thread time to
  // enter it before its handle is closed.
  Sleep(20);
  ASSERT_TRUE(CloseHandle(first));
  // Signals through the other handle. It must reach the wait that began on the handle just closed.
  ASSERT_TRUE(SetEvent(second.get()));
  ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
  DWORD result = 0;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &result));
  EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(Handles, ANameHeldByAnotherKindOfObjectIsRefused) {
  ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, "lumo-test-taken-name"));
  SetLastError(0);
  // Names are shared between kinds of object, so a semaphore cannot take a name that an event
  // holds.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 1, "lumo-test-taken-name"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Handles, ClosedHandlesFailAndAreNeverGivenOutAgain) {
  HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(first));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(first));

  ScopedHandle second(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The closed value must not be handed out again, otherwise a stale copy of it would act on an
  // unrelated object.
  EXPECT_NE(second.get(), first);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_TRUE(ResetEvent(second.get()));
  // A handle of one kind does not work as another.
  EXPECT_FALSE(ReleaseSemaphore(second.get(), 1, nullptr));
  // The failure value is all bits set because 0 is a valid previous suspend count.
  EXPECT_EQ(ResumeThread(second.get()), 0xFFFFFFFFu);
  EXPECT_EQ(GetThreadPriority(second.get()), THREAD_PRIORITY_ERROR_RETURN);
}

struct SharedCounter {
  CRITICAL_SECTION section;
  long value = 0;  // deliberately not atomic: only the section protects it
};

constexpr int kIncrementsPerThread = 20000;

// Enters twice and leaves twice per step, so the section becomes free only after the second leave.
// A missing leave would block the other threads forever.
DWORD IncrementUnderSection(LPVOID parameter) {
  auto* counter = static_cast<SharedCounter*>(parameter);
  for (int i = 0; i < kIncrementsPerThread; ++i) {
    EnterCriticalSection(&counter->section);
    EnterCriticalSection(&counter->section);  // recursive entry by the owner
    ++counter->value;
    LeaveCriticalSection(&counter->section);
    LeaveCriticalSection(&counter->section);
  }
  return 0;
}

TEST(CriticalSections, SerialiseThreadsAndLetTheOwnerEnterAgain) {
  SharedCounter counter;
  InitializeCriticalSection(&counter.section);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(CreateThread(nullptr, 0, IncrementUnderSection, &counter, 0, nullptr));
    ASSERT_NE(threads.back(), nullptr);
  }
  ASSERT_EQ(
      WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE),
      WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
  // 4 × 20000 = 80000. Any increment lost to two threads overlapping would leave the total short.
  // Reading without the section is fine here because the threads have ended.
  EXPECT_EQ(counter.value, 4L * kIncrementsPerThread);
  DeleteCriticalSection(&counter.section);
}

// Exit code 1 means the section was free, 0 that it was owned. It leaves again after a successful
// entry, so probing does not change the section's state.
DWORD TryEnterFromAnotherThread(LPVOID section) {
  if (!TryEnterCriticalSection(static_cast<LPCRITICAL_SECTION>(section))) return 0;
  LeaveCriticalSection(static_cast<LPCRITICAL_SECTION>(section));
  return 1;
}

// The probe needs a thread of its own, since the owner's attempt would succeed as a recursive
// entry.
DWORD EnteredByOtherThread(LPCRITICAL_SECTION section) {
  ScopedHandle thread(CreateThread(nullptr, 0, TryEnterFromAnotherThread, section, 0, nullptr));
  WaitForSingleObject(thread.get(), INFINITE);
  // Starts at a value the probe never returns, so a failed exit-code query cannot pass for either
  // answer.
  DWORD entered = 2;
  GetExitCodeThread(thread.get(), &entered);
  return entered;
}

TEST(CriticalSections, StayOwnedUntilLeftAsOftenAsEntered) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The owner's second entry brings the depth to 2. After one leave it is 1 and other threads are
  // still refused; after the second it is 0 and the probe gets in.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(EnteredByOtherThread(&section), 0u);
  LeaveCriticalSection(&section);
  EXPECT_EQ(EnteredByOtherThread(&section), 0u);
  LeaveCriticalSection(&section);
  EXPECT_EQ(EnteredByOtherThread(&section), 1u);
  DeleteCriticalSection(&section);
}

}  // namespace
