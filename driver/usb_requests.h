// The USB requests the driver sends to the camera, each waited for in the caller's thread.
#pragma once

#include "driver/device_extension.h"

// Camera modes of the mode request.
constexpr USHORT kCameraActive = 0;
constexpr USHORT kCameraStandby = 1;
constexpr USHORT kCameraClearKey = 2;

// Sends the URB down as IOCTL_INTERNAL_USB_SUBMIT_URB and waits; the request's status.
NTSTATUS SubmitUrb(PDEVICE_EXTENSION extension, PURB urb);
// Fetches a descriptor of the device (index 0, language 0) into `buffer`.
NTSTATUS FetchDescriptor(PDEVICE_EXTENSION extension, UCHAR type, PVOID buffer, ULONG length);
NTSTATUS SendCameraMode(PDEVICE_EXTENSION extension, USHORT mode);
NTSTATUS SendCaptureSetup(PDEVICE_EXTENSION extension, const CAPTURE_SETTINGS& settings);
NTSTATUS ResetPipe(PDEVICE_EXTENSION extension, PUSBD_PIPE_INFORMATION pipe);
