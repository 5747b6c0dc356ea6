#include "platform/kernel/synchronous_request.h"

namespace lumo::kernel {

NTSTATUS CallAndWait(PDEVICE_OBJECT device, PIRP irp, ULONG_PTR* information) {
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IO_STATUS_BLOCK result{};
  irp->UserIosb = &result;
  irp->UserEvent = &done;
  const NTSTATUS returned = IoCallDriver(device, irp);
  // Every completion signals the event, so waiting is right whatever the driver returned, and
  // it keeps the status block alive until the IRP is done with it.
  KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
  if (information != nullptr) *information = result.Information;
  return returned == STATUS_PENDING ? result.Status : returned;
}

}  // namespace lumo::kernel
