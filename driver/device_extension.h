// The per-device state of lumodrv, in the order the driver keeps it.
#pragma once

#include "platform/kernel/driver_objects.h"
#include "platform/kernel/events.h"
#include "platform/kernel/urb.h"

// "\DosDevices\LUMODRV" and one digit, with the terminator.
constexpr size_t kLinkNameLength = 21;
// "\Channel" and one digit, with the terminator; the second name adds "Bulk".
constexpr size_t kChannelNameLength = 10;
constexpr size_t kBulkChannelNameLength = kChannelNameLength + 4;

// The last capture settings received, as the camera gets them.
struct CAPTURE_SETTINGS {
  USHORT Shutter;
  UCHAR Gain;
  USHORT StartColumn;
  USHORT StartLine;
  USHORT EndColumnOrWidth;
  USHORT EndLineOrHeight;
  UCHAR CommandByte12;
  UCHAR CommandByte13;
  UCHAR CommandByte14;
};

struct CHANNEL_RECORD {
  volatile CHAR Open;  // 1 while a file owns the channel; taken with an interlocked exchange
  PUSBD_PIPE_INFORMATION Pipe;  // the first pipe of the selected interface, while open
  WCHAR Name[kChannelNameLength];
  CAPTURE_SETTINGS Settings;
};

struct DEVICE_EXTENSION {
  PDEVICE_OBJECT LowerDeviceObject;  // every request and URB goes here
  PDEVICE_OBJECT PhysicalDeviceObject;
  USBD_CONFIGURATION_HANDLE ConfigurationHandle;
  PUSB_DEVICE_DESCRIPTOR DeviceDescriptor;           // from start to removal
  PUSBD_INTERFACE_INFORMATION InterfaceInformation;  // only while configured
  KEVENT RemoveEvent;
  LONG OutstandingIo;
  WCHAR LinkName[kLinkNameLength];
  UCHAR LinkRegistered;
  UCHAR Present;  // requests arriving while it is 0 are refused
  CHANNEL_RECORD Channel;
  WCHAR BulkChannelName[kBulkChannelNameLength];
  UCHAR OpenCount;
  UCHAR RevisionFlag1;
  UCHAR RevisionFlag2;
  UCHAR PreferBulk;  // selection tries alternate setting 2 only
};
using PDEVICE_EXTENSION = DEVICE_EXTENSION*;

inline PDEVICE_EXTENSION ExtensionOf(PDEVICE_OBJECT device) {
  return static_cast<PDEVICE_EXTENSION>(device->DeviceExtension);
}

// Removal clears the present flag while handlers on callers' threads test it; together with
// the hold each handler takes first, this lets removal see every request that got past it.
inline bool IsPresent(const DEVICE_EXTENSION* extension) {
  return __atomic_load_n(&extension->Present, __ATOMIC_SEQ_CST) != 0;
}
inline void SetPresent(PDEVICE_EXTENSION extension, UCHAR present) {
  __atomic_store_n(&extension->Present, present, __ATOMIC_SEQ_CST);
}

// All of the driver's pool memory carries this tag.
constexpr ULONG kDriverPoolTag = PoolTag("Wdm ");
