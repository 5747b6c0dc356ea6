// Driver, device and file objects, the object names "\Device\..." and "\DosDevices\...", and
// device stacks.
#pragma once

#include "platform/kernel/kernel_types.h"
#include "platform/kernel/ntstatus.h"

struct IRP;
using PIRP = IRP*;
struct DEVICE_OBJECT;
using PDEVICE_OBJECT = DEVICE_OBJECT*;
struct DRIVER_OBJECT;
using PDRIVER_OBJECT = DRIVER_OBJECT*;

using DRIVER_DISPATCH = NTSTATUS(PDEVICE_OBJECT device, PIRP irp);
using PDRIVER_DISPATCH = DRIVER_DISPATCH*;
using DRIVER_ADD_DEVICE = NTSTATUS(PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice);
using PDRIVER_ADD_DEVICE = DRIVER_ADD_DEVICE*;
using DRIVER_UNLOAD = void(PDRIVER_OBJECT driver);
using PDRIVER_UNLOAD = DRIVER_UNLOAD*;
using DRIVER_INITIALIZE = NTSTATUS(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
using PDRIVER_INITIALIZE = DRIVER_INITIALIZE*;

constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;
constexpr UCHAR IRP_MJ_CLEANUP = 0x12;
constexpr UCHAR IRP_MJ_POWER = 0x16;
constexpr UCHAR IRP_MJ_PNP = 0x1B;
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

struct DRIVER_EXTENSION {
  DRIVER_OBJECT* DriverObject;
  PDRIVER_ADD_DEVICE AddDevice;
};

struct DRIVER_OBJECT {
  CSHORT Type;
  CSHORT Size;
  PDEVICE_OBJECT DeviceObject;  // the driver's devices, newest first, linked by NextDevice
  ULONG Flags;
  DRIVER_EXTENSION* DriverExtension;
  UNICODE_STRING DriverName;
  PDRIVER_UNLOAD DriverUnload;
  // Every entry starts as a routine that refuses with STATUS_INVALID_DEVICE_REQUEST.
  PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
};

constexpr ULONG FILE_DEVICE_UNKNOWN = 0x00000022;
constexpr ULONG FILE_DEVICE_BUS_EXTENDER = 0x0000002A;

constexpr ULONG DO_BUFFERED_IO = 0x00000004;
constexpr ULONG DO_EXCLUSIVE = 0x00000008;
constexpr ULONG DO_DIRECT_IO = 0x00000010;
constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;
constexpr ULONG DO_POWER_PAGABLE = 0x00002000;

struct DeviceObjectRecord;  // the kernel's own bookkeeping behind a device object

struct DEVICE_OBJECT {
  CSHORT Type;
  USHORT Size;
  LONG ReferenceCount;
  PDRIVER_OBJECT DriverObject;
  PDEVICE_OBJECT NextDevice;
  PDEVICE_OBJECT AttachedDevice;  // the device attached above this one, if any
  ULONG Flags;
  ULONG Characteristics;
  PVOID DeviceExtension;  // zero-filled at creation
  ULONG DeviceType;
  CCHAR StackSize;  // stack locations an IRP sent to this device needs
  DeviceObjectRecord* DeviceObjectExtension;
};

struct FILE_OBJECT {
  CSHORT Type;
  CSHORT Size;
  PDEVICE_OBJECT DeviceObject;
  PVOID FsContext;  // the driver's own per-file context
  PVOID FsContext2;
  UNICODE_STRING FileName;  // the part of the path after the device name
  ULONG Flags;
};
using PFILE_OBJECT = FILE_OBJECT*;

// Fails with STATUS_OBJECT_NAME_COLLISION when the name is taken, STATUS_INSUFFICIENT_RESOURCES
// when memory runs out. A null name creates an unnamed device.
LUMO_KERNEL_API NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize,
                                        PUNICODE_STRING name, ULONG type, ULONG characteristics,
                                        BOOLEAN exclusive, PDEVICE_OBJECT* device);
// Takes the name away at once; the object itself lives on while files opened on it remain.
LUMO_KERNEL_API void IoDeleteDevice(PDEVICE_OBJECT device);
LUMO_KERNEL_API NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING link, PUNICODE_STRING target);
LUMO_KERNEL_API NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING link);
// Attaches `source` on top of the stack that holds `target`; returns the device it now sits on,
// or null when that stack is being torn down.
LUMO_KERNEL_API PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source,
                                                           PDEVICE_OBJECT target);
LUMO_KERNEL_API void IoDetachDevice(PDEVICE_OBJECT target);
// The highest device of the stack that holds `device`.
LUMO_KERNEL_API PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT device);
