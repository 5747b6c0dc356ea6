// I/O request packets: stack locations, calling the next driver, completion and cancellation.
#pragma once

#include "platform/kernel/driver_objects.h"
#include "platform/kernel/events.h"
#include "platform/kernel/mdl.h"

struct IO_STATUS_BLOCK {
  NTSTATUS Status;
  ULONG_PTR Information;
};
using PIO_STATUS_BLOCK = IO_STATUS_BLOCK*;

using IO_COMPLETION_ROUTINE = NTSTATUS(PDEVICE_OBJECT device, PIRP irp, PVOID context);
using PIO_COMPLETION_ROUTINE = IO_COMPLETION_ROUTINE*;
// Called when an IRP it was set on is cancelled; it owns the IRP from then on and completes it.
using DRIVER_CANCEL = void(PDEVICE_OBJECT device, PIRP irp);
using PDRIVER_CANCEL = DRIVER_CANCEL*;

// PnP minor functions.
constexpr UCHAR IRP_MN_START_DEVICE = 0x00;
constexpr UCHAR IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
constexpr UCHAR IRP_MN_REMOVE_DEVICE = 0x02;
constexpr UCHAR IRP_MN_CANCEL_REMOVE_DEVICE = 0x03;
constexpr UCHAR IRP_MN_STOP_DEVICE = 0x04;
constexpr UCHAR IRP_MN_QUERY_STOP_DEVICE = 0x05;
constexpr UCHAR IRP_MN_CANCEL_STOP_DEVICE = 0x06;
constexpr UCHAR IRP_MN_SURPRISE_REMOVAL = 0x17;
// Power minor functions.
constexpr UCHAR IRP_MN_WAIT_WAKE = 0x00;
constexpr UCHAR IRP_MN_POWER_SEQUENCE = 0x01;
constexpr UCHAR IRP_MN_SET_POWER = 0x02;
constexpr UCHAR IRP_MN_QUERY_POWER = 0x03;

enum POWER_STATE_TYPE : int32_t { SystemPowerState = 0, DevicePowerState = 1 };
enum DEVICE_POWER_STATE : int32_t {
  PowerDeviceUnspecified = 0,
  PowerDeviceD0 = 1,
  PowerDeviceD1 = 2,
  PowerDeviceD2 = 3,
  PowerDeviceD3 = 4,
};

// IO_STACK_LOCATION.Control
constexpr UCHAR SL_PENDING_RETURNED = 0x01;
constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;
constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;

struct IO_STACK_LOCATION {
  UCHAR MajorFunction;
  UCHAR MinorFunction;
  UCHAR Flags;
  UCHAR Control;
  union {
    struct {
      PVOID SecurityContext;
      ULONG Options;  // the create disposition in the high byte
      USHORT FileAttributes;
      USHORT ShareAccess;
      ULONG EaLength;
    } Create;
    struct {
      ULONG Length;
      ULONG Key;
      LARGE_INTEGER ByteOffset;
    } Read;
    struct {
      ULONG Length;
      ULONG Key;
      LARGE_INTEGER ByteOffset;
    } Write;
    // Pointer-aligned, so that Others.Argument1 (the request block) leaves the code alone.
    struct {
      alignas(8) ULONG OutputBufferLength;
      alignas(8) ULONG InputBufferLength;
      alignas(8) ULONG IoControlCode;
      PVOID Type3InputBuffer;
    } DeviceIoControl;
    struct {
      ULONG SystemContext;
      POWER_STATE_TYPE Type;
      DEVICE_POWER_STATE State;
    } Power;
    struct {
      PVOID Argument1;  // internal device control: the request block (a URB for USB)
      PVOID Argument2;
      PVOID Argument3;
      PVOID Argument4;
    } Others;
  } Parameters;
  PDEVICE_OBJECT DeviceObject;  // the device this location is for
  PFILE_OBJECT FileObject;
  PIO_COMPLETION_ROUTINE CompletionRoutine;
  PVOID Context;
};
using PIO_STACK_LOCATION = IO_STACK_LOCATION*;

struct IRP {
  CSHORT Type;
  USHORT Size;
  PMDL MdlAddress;  // direct I/O: the caller's buffer
  ULONG Flags;
  union {
    PVOID SystemBuffer;
  } AssociatedIrp;
  IO_STATUS_BLOCK IoStatus;
  KPROCESSOR_MODE RequestorMode;
  BOOLEAN PendingReturned;
  CCHAR StackCount;
  CCHAR CurrentLocation;  // StackCount + 1 before the first IoCallDriver
  volatile BOOLEAN Cancel;
  PDRIVER_CANCEL volatile CancelRoutine;
  // Filled and signalled when the IRP completes; the IRP is freed at that moment.
  PIO_STATUS_BLOCK UserIosb;
  PKEVENT UserEvent;
  PVOID UserBuffer;
  struct {
    struct {
      LIST_ENTRY ListEntry;  // free for the driver that currently owns the IRP
      PIO_STACK_LOCATION CurrentStackLocation;
      PFILE_OBJECT OriginalFileObject;
    } Overlay;
  } Tail;
};

inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP irp) {
  return irp->Tail.Overlay.CurrentStackLocation;
}
inline PIO_STACK_LOCATION IoGetNextIrpStackLocation(PIRP irp) {
  return irp->Tail.Overlay.CurrentStackLocation - 1;
}
inline void IoSkipCurrentIrpStackLocation(PIRP irp) {
  irp->CurrentLocation++;
  irp->Tail.Overlay.CurrentStackLocation++;
}
inline void IoCopyCurrentIrpStackLocationToNext(PIRP irp) {
  PIO_STACK_LOCATION current = IoGetCurrentIrpStackLocation(irp);
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  *next = *current;
  next->CompletionRoutine = nullptr;
  next->Context = nullptr;
  next->Control = 0;
}
inline void IoMarkIrpPending(PIRP irp) {
  IoGetCurrentIrpStackLocation(irp)->Control |= SL_PENDING_RETURNED;
}
inline void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context,
                                   BOOLEAN onSuccess, BOOLEAN onError, BOOLEAN onCancel) {
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->CompletionRoutine = routine;
  next->Context = context;
  next->Control = 0;
  if (onSuccess) next->Control |= SL_INVOKE_ON_SUCCESS;
  if (onError) next->Control |= SL_INVOKE_ON_ERROR;
  if (onCancel) next->Control |= SL_INVOKE_ON_CANCEL;
}
inline PDRIVER_CANCEL IoSetCancelRoutine(PIRP irp, PDRIVER_CANCEL routine) {
  return __atomic_exchange_n(&irp->CancelRoutine, routine, __ATOMIC_SEQ_CST);
}

// Null when no IRP can be had. The most stack locations an IRP can have:
constexpr CCHAR kMaximumIrpStackSize = 8;
LUMO_KERNEL_API PIRP IoAllocateIrp(CCHAR stackSize, BOOLEAN chargeQuota);
LUMO_KERNEL_API void IoFreeIrp(PIRP irp);
// An IRP for `device` with its next stack location set up for the control code; completing it
// fills `status` and signals `event`, then frees it.
LUMO_KERNEL_API PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT device, PVOID input,
                                                   ULONG inputLength, PVOID output,
                                                   ULONG outputLength, BOOLEAN internal,
                                                   PKEVENT event, PIO_STATUS_BLOCK status);
// Passes the IRP to the driver of `device` through the next stack location.
LUMO_KERNEL_API NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp);
// Runs the completion routines from the current location up, then finishes the IRP.
LUMO_KERNEL_API void IoCompleteRequest(PIRP irp, KPRIORITY boost);
// Marks the IRP cancelled and calls its cancel routine, if one is set; true when one was.
LUMO_KERNEL_API BOOLEAN IoCancelIrp(PIRP irp);
