// A 15-byte command: a capture setup, a key reset, or a query answered in the writer's buffer.
#include "common/transport_command.h"
#include "driver/channel_access.h"
#include "driver/dispatch.h"
#include "driver/outstanding_io.h"
#include "driver/usb_requests.h"

// The outstanding I/O is counted before anything else is looked at, and each return goes through
// CompleteAndRelease to balance it. A new path must do the same, and must not touch the IRP or the
// command afterwards.
NTSTATUS LumoDispatchWrite(PDEVICE_OBJECT device, PIRP irp) {
  PDEVICE_EXTENSION extension = ExtensionOf(device);
  AcquireOutstandingIo(extension);
  const NTSTATUS refusal = CheckChannelRequest(extension, irp);
  if (!NT_SUCCESS(refusal)) return CompleteAndRelease(device, irp, refusal, 0);
  PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
  CHANNEL_RECORD& channel = extension->Channel;
  // A block shorter than a command cannot be one.
  auto* command = static_cast<TransportCommand*>(MmGetSystemAddressForMdl(irp->MdlAddress));
  if (command == nullptr || location->Parameters.Write.Length < sizeof(TransportCommand)) {
    return CompleteAndRelease(device, irp, STATUS_INVALID_PARAMETER, 0);
  }

  switch (command->Opcode) {
    case kTransportOpcodeKeyReset:
      SendCameraMode(extension, kCameraClearKey);
      return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);
    case kTransportOpcodeQuery: {
      // Nothing is sent to the camera: the answer comes from what the extension already holds. The
      // fields are reused, Shutter for the pipe's largest packet, StartColumn for the product id
      // and StartLine for the device release; zero stands for a missing pipe or descriptor.
      const USB_DEVICE_DESCRIPTOR* descriptor = extension->DeviceDescriptor;
      command->Shutter = channel.Pipe != nullptr ? channel.Pipe->MaximumPacketSize : 0;
      command->Gain = 0;
      command->StartColumn = descriptor != nullptr ? descriptor->idProduct : 0;
      command->StartLine = descriptor != nullptr ? descriptor->bcdDevice : 0;
      command->CameraByte13 = extension->RevisionFlag1;
      command->CameraByte14 = extension->RevisionFlag2;
      // The byte count is 0 even though the buffer now holds an answer; only a capture reports the
      // size of a command.
      return CompleteAndRelease(device, irp, STATUS_SUCCESS, 0);
    }
    // Any opcode other than the two above is taken as a capture setup.
    default: {
      CAPTURE_SETTINGS& settings = channel.Settings;
      settings.Shutter = command->Shutter;
      settings.Gain = command->Gain;
      settings.StartColumn = command->StartColumn;
      settings.StartLine = command->StartLine;
      settings.EndColumnOrWidth = command->EndColumn;
      settings.EndLineOrHeight = command->EndLine;
      settings.CommandByte12 = command->ModeByte;
      settings.CommandByte13 = command->CameraByte13;
      settings.CommandByte14 = command->CameraByte14;
      SendCaptureSetup(extension, settings);
      // The reset clears a halted endpoint. Isochronous endpoints have no halt state, so it is
      // done for bulk pipes alone.
      if (channel.Pipe != nullptr && channel.Pipe->PipeType == UsbdPipeTypeBulk) {
        ResetPipe(extension, channel.Pipe);
      }
      return CompleteAndRelease(device, irp, STATUS_SUCCESS, sizeof(TransportCommand));
    }
  }
}
