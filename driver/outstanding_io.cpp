#include "driver/outstanding_io.h"

#include "platform/kernel/interlocked.h"

void AcquireOutstandingIo(PDEVICE_EXTENSION extension) {
  InterlockedIncrement(&extension->OutstandingIo);
}

void ReleaseOutstandingIo(PDEVICE_EXTENSION extension) {
  if (InterlockedDecrement(&extension->OutstandingIo) == 0) {
    KeSetEvent(&extension->RemoveEvent, IO_NO_INCREMENT, FALSE);
  }
}
