/*
 * Counts requests in progress with interlocked steps, and signals the removal's event when a
 * release brings the count to zero.
 */
#include "driver/outstanding_io.h"

#include "platform/kernel/interlocked.h"

void AcquireOutstandingIo(PDEVICE_EXTENSION extension) {
  InterlockedIncrement(&extension->OutstandingIo);
}

LONG ReleaseOutstandingIo(PDEVICE_EXTENSION extension) {
  const LONG remaining = InterlockedDecrement(&extension->OutstandingIo);
  if (remaining == 0) KeSetEvent(&extension->RemoveEvent, IO_NO_INCREMENT, FALSE);
  return remaining;
}
