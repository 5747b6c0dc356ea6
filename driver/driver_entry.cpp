/*
 * Registers the driver's handlers and holds the shared last step for requests the driver finishes
 * itself. DriverEntry only fills in pointers; per-device state begins with LumoAddDevice.
 */
#include "driver/device_extension.h"
#include "driver/dispatch.h"
#include "driver/outstanding_io.h"

namespace {
void LumoUnload(PDRIVER_OBJECT) {}
}  // namespace

NTSTATUS CompleteAndRelease(PDEVICE_OBJECT device, PIRP irp, NTSTATUS status,
                            ULONG_PTR information) {
  // The result must be stored before completion, since the request may be gone afterwards; that is
  // also why the parameter is returned and not the field. The hold is released last because
  // removal counts on it to see requests still in progress.
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  ReleaseOutstandingIo(ExtensionOf(device));
  return status;
}

extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(PDRIVER_OBJECT driver,
                                                                       PUNICODE_STRING) {
  if (driver == nullptr || driver->DriverExtension == nullptr) return STATUS_INVALID_PARAMETER;
  driver->MajorFunction[IRP_MJ_CREATE] = LumoDispatchCreate;
  driver->MajorFunction[IRP_MJ_CLOSE] = LumoDispatchClose;
  driver->MajorFunction[IRP_MJ_READ] = LumoDispatchRead;
  driver->MajorFunction[IRP_MJ_WRITE] = LumoDispatchWrite;
  driver->MajorFunction[IRP_MJ_PNP] = LumoDispatchPnp;
  driver->MajorFunction[IRP_MJ_POWER] = LumoDispatchPower;
  driver->DriverUnload = LumoUnload;
  driver->DriverExtension->AddDevice = LumoAddDevice;
  return STATUS_SUCCESS;
}
