/*
 * Tests presence before ownership, so a request to a removed device fails as such whatever its
 * file holds.
 */
#include "driver/channel_access.h"

NTSTATUS CheckChannelRequest(PDEVICE_EXTENSION extension, PIRP irp) {
  if (!IsPresent(extension)) return STATUS_DEVICE_DATA_ERROR;
  if (IoGetCurrentIrpStackLocation(irp)->FileObject->FsContext != &extension->Channel) {
    return STATUS_INVALID_HANDLE;
  }
  return STATUS_SUCCESS;
}
