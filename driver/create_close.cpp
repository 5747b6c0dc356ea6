// Opening a channel configures the camera and wakes it; closing puts it back unconfigured into
// standby. Only one file owns the channel at a time.
#include "driver/configuration.h"
#include "driver/dispatch.h"
#include "driver/outstanding_io.h"
#include "driver/usb_requests.h"
#include "platform/kernel/interlocked.h"

namespace {

// The requested name binds a channel when its bytes equal as many leading bytes of the name.
bool NamesChannel(const UNICODE_STRING& requested, const WCHAR* name) {
  const size_t requestedLength = requested.Length / sizeof(WCHAR);
  for (size_t i = 0; i < requestedLength; ++i) {
    if (name[i] == 0 || requested.Buffer[i] != name[i]) return false;
  }
  return true;
}

bool TakeChannel(PDEVICE_EXTENSION extension) {
  return InterlockedExchange8(&extension->Channel.Open, 1) == 0;
}

void GiveBackChannel(PDEVICE_EXTENSION extension) {
  InterlockedExchange8(&extension->Channel.Open, 0);
}

}  // namespace

NTSTATUS LumoDispatchCreate(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  if (!IsPresent(extension)) return CompleteAndRelease(device, irp, STATUS_DEVICE_DATA_ERROR, 0);
  PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
  file->FsContext = nullptr;
  const UNICODE_STRING& requested = file->FileName;
  if (requested.Length == 0) return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);

  CHANNEL_RECORD& channel = extension->Channel;
  if (NamesChannel(requested, channel.Name) && TakeChannel(extension)) {
    extension->PreferBulk = 0;
  } else if (!NamesChannel(requested, extension->BulkChannelName) || !TakeChannel(extension)) {
    return CompleteAndRelease(device, irp, STATUS_INSUFFICIENT_RESOURCES, 0);
  }

  const NTSTATUS status = SelectConfiguration(extension);
  if (!NT_SUCCESS(status)) {
    Deconfigure(extension);
    SendCameraMode(extension, kCameraStandby);
    GiveBackChannel(extension);  // the failed open must not keep the channel
    return CompleteAndRelease(device, irp, status, 0);
  }
  PUSBD_INTERFACE_INFORMATION interface = extension->InterfaceInformation;
  channel.Pipe = interface->NumberOfPipes > 0 ? &interface->Pipes[0] : nullptr;
  file->FsContext = &channel;
  SendCameraMode(extension, kCameraActive);
  ResetPipe(extension, channel.Pipe);
  // Power requests read the count on the PnP thread.
  __atomic_add_fetch(&extension->OpenCount, 1, __ATOMIC_SEQ_CST);
  return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);
}

NTSTATUS LumoDispatchClose(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  CHANNEL_RECORD& channel = extension->Channel;
  if (IoGetCurrentIrpStackLocation(irp)->FileObject->FsContext == &channel) {
    // The channel is given up last, so a new open cannot be undone by this close.
    if (IsPresent(extension)) {
      Deconfigure(extension);
      SendCameraMode(extension, kCameraStandby);
      channel.Pipe = nullptr;
    }
    if (__atomic_load_n(&extension->OpenCount, __ATOMIC_SEQ_CST) > 0) {
      __atomic_sub_fetch(&extension->OpenCount, 1, __ATOMIC_SEQ_CST);
    }
    GiveBackChannel(extension);
  }
  return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);
}
