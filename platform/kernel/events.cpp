// All events share one lock and one condition: waits are rare and short here, and a waiter may
// free its event the moment it wakes because the setter never touches the event afterwards.
#include "platform/kernel/events.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/kernel/ntstatus.h"

namespace {

struct EventWaits {
  std::mutex mutex;
  std::condition_variable changed;
};

// The object is never destroyed, so a wait or set that runs during process exit still finds a live
// mutex.
EventWaits& TheEventWaits() {
  static EventWaits* waits = new EventWaits;
  return *waits;
}

// 100 ns units from 1601 to 1970.
constexpr LONGLONG kEpochDifference = 116444736000000000LL;

// Turns a timeout in 100 ns units into a steady-clock time. Zero or less is relative: -10000
// becomes 1000 microseconds from now, and 0 means check once. A positive value is an absolute time
// counted from 1601; one already past gives the present moment.
std::chrono::steady_clock::time_point Deadline(LONGLONG timeout) {
  const auto now = std::chrono::steady_clock::now();
  if (timeout <= 0) return now + std::chrono::microseconds(-timeout / 10);
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  const LONGLONG nowUnits =
      std::chrono::duration_cast<std::chrono::microseconds>(since1970).count() * 10 +
      kEpochDifference;
  return now + std::chrono::microseconds(timeout > nowUnits ? (timeout - nowUnits) / 10 : 0);
}

}  // namespace

// Takes no lock, so the event must not yet be visible to other threads.
void KeInitializeEvent(PKEVENT event, EVENT_TYPE type, BOOLEAN state) {
  if (event == nullptr) return;
  event->Type = type;
  event->SignalState = state ? 1 : 0;
}

LONG KeSetEvent(PKEVENT event, KPRIORITY, BOOLEAN) {
  if (event == nullptr) return 0;
  EventWaits& waits = TheEventWaits();
  LONG previous;
  {
    std::lock_guard lock(waits.mutex);
    previous = event->SignalState;
    event->SignalState = 1;
  }
  // Waiters of every event sleep on this one condition, so waking a single thread could pick one
  // that waits for another event and leave the right one asleep.
  waits.changed.notify_all();
  return previous;
}

void KeClearEvent(PKEVENT event) {
  if (event == nullptr) return;
  std::lock_guard lock(TheEventWaits().mutex);
  event->SignalState = 0;
}

LONG KeReadStateEvent(PKEVENT event) {
  if (event == nullptr) return 0;
  std::lock_guard lock(TheEventWaits().mutex);
  return event->SignalState;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                               PLARGE_INTEGER timeout) {
  auto* event = static_cast<PKEVENT>(object);
  if (event == nullptr) return STATUS_INVALID_PARAMETER;
  EventWaits& waits = TheEventWaits();
  std::unique_lock lock(waits.mutex);
  auto signalled = [event] { return event->SignalState != 0; };
  if (timeout == nullptr) {
    waits.changed.wait(lock, signalled);
  } else if (!waits.changed.wait_until(lock, Deadline(timeout->QuadPart), signalled)) {
    return STATUS_TIMEOUT;
  }
  // The lock is still held from the successful check, so one set of a synchronization event
  // satisfies one wait. A notification event stays set for the other waiters.
  if (event->Type == SynchronizationEvent) event->SignalState = 0;
  return STATUS_SUCCESS;
}
