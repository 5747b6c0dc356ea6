// Completion routines, pending propagation, cancellation and the pool, with a small driver of
// the test's own on a device stack of two.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/faults.h"
#include "platform/kernel/irp.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/kernel/pool.h"
#include "platform/kernel/urb.h"
#include "platform/kernel/usbd.h"

namespace {

struct Stack {
  PDRIVER_OBJECT driver = nullptr;
  PDEVICE_OBJECT lower = nullptr;
  PDEVICE_OBJECT upper = nullptr;
};

// What Record noted about the completion. A count rather than a flag, so that a routine run twice
// for one IRP would show.
struct Seen {
  int calls = 0;
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = 0;
};

// What the upper device asks for when it passes an IRP down.
struct PassDown {
  bool onSuccess, onError, onCancel;
  Seen* seen;
};
// Carries the wishes of SendThrough to TestDispatch, which receives only a device and an IRP. The
// seen pointer refers to a local of SendThrough and is valid only during that call.
PassDown g_passDown;

NTSTATUS Record(PDEVICE_OBJECT device, PIRP irp, PVOID context);
PDEVICE_OBJECT g_lower = nullptr;
PDEVICE_OBJECT LowerOf(PDEVICE_OBJECT) { return g_lower; }

// The lower device of the stack completes with the status in the IRP's first argument; the
// upper one passes the IRP on with a completion routine.
NTSTATUS TestDispatch(PDEVICE_OBJECT device, PIRP irp) {
  // AttachedDevice names the device above, so null marks the top of the stack, which is the upper
  // device here.
  if (device->AttachedDevice == nullptr) {
    // The copy carries the major function and Argument1 down to the lower device. It has to
    // precede the completion routine, because in the driver model copying resets the next
    // location's control flags.
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, Record, g_passDown.seen, g_passDown.onSuccess, g_passDown.onError,
                           g_passDown.onCancel);
    return IoCallDriver(LowerOf(device), irp);
  }
  // The status made the trip as a sign-extended pointer: 0xC0000001 travels as 0xFFFFFFFFC0000001
  // on a 64-bit host, and narrowing gives the same status back.
  auto status = static_cast<NTSTATUS>(
      reinterpret_cast<intptr_t>(IoGetCurrentIrpStackLocation(irp)->Parameters.Others.Argument1));
  irp->IoStatus.Status = status;
  // The IRP may be gone once it is completed, so the return below uses the local copy of the
  // status.
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS Record(PDEVICE_OBJECT device, PIRP irp, PVOID context) {
  auto* seen = static_cast<Seen*>(context);
  ++seen->calls;
  seen->device = device;
  seen->status = irp->IoStatus.Status;
  // Success lets completion carry on. STATUS_MORE_PROCESSING_REQUIRED would halt it, and the wait
  // in SendThrough would not end.
  return STATUS_SUCCESS;
}

NTSTATUS NoDriverEntry(PDRIVER_OBJECT, PUNICODE_STRING) { return STATUS_SUCCESS; }

class IrpCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kernel is booted and the driver loaded once for the process; later tests reuse the
    // driver and create only fresh devices.
    static PDRIVER_OBJECT driver = nullptr;
    if (driver == nullptr) {
      lumo::kernel::UseDriverForTesting(NoDriverEntry);
      ASSERT_TRUE(lumo::kernel::BootKernel());
      driver = lumo::kernel::LoadedDriver();
      // Installed after boot, because NoDriverEntry sets no dispatch entries itself.
      driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = TestDispatch;
    }
    stack_.driver = driver;
    ASSERT_EQ(IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &stack_.lower),
              STATUS_SUCCESS);
    ASSERT_EQ(IoCreateDevice(driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &stack_.upper),
              STATUS_SUCCESS);
    // Attaching returns the device that was on top before, which is the lower one as nothing else
    // is attached. It also raises the upper device's StackSize, from which the tests size their
    // IRPs.
    ASSERT_EQ(IoAttachDeviceToDeviceStack(stack_.upper, stack_.lower), stack_.lower);
    g_lower = stack_.lower;
  }
  void TearDown() override {
    // Detaching takes the device underneath, not the attached one, and comes before the deletions
    // so that neither device is deleted while still linked.
    IoDetachDevice(stack_.lower);
    IoDeleteDevice(stack_.upper);
    IoDeleteDevice(stack_.lower);
  }

  // Sends an IRP from the upper device to the lower one, with a routine set for `control`.
  Seen SendThrough(NTSTATUS status, bool onSuccess, bool onError, bool onCancel, bool cancel) {
    // The record, event and status block all live in this frame while the IRP points at them, so
    // the function must not return before completion.
    Seen seen;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK result{};
    PIRP irp = IoAllocateIrp(stack_.upper->StackSize, FALSE);
    irp->UserIosb = &result;
    irp->UserEvent = &done;
    // The flag is set directly instead of cancelling the IRP: the lower device completes it at
    // once, and only the choice of routine at completion is under test.
    irp->Cancel = cancel;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.Others.Argument1 = reinterpret_cast<PVOID>(static_cast<intptr_t>(status));
    g_passDown = {onSuccess, onError, onCancel, &seen};
    IoCallDriver(stack_.upper, irp);
    EXPECT_EQ(KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(result.Status, status);
    return seen;
  }

  Stack stack_;
};

// One row: the status the lower device completes with, the outcomes asked for, the IRP's cancel
// flag, and whether the routine should run.
struct RoutineCase {
  NTSTATUS status;
  bool onSuccess, onError, onCancel, cancelled;
  bool called;
};

class CompletionRoutineTest : public IrpCompletionTest,
                              public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(CompletionRoutineTest, RoutineRunsForTheOutcomesItAskedFor) {
  const RoutineCase& c = GetParam();
  Seen seen = SendThrough(c.status, c.onSuccess, c.onError, c.onCancel, c.cancelled);
  EXPECT_EQ(seen.calls, c.called ? 1 : 0);
  if (c.called) {
    EXPECT_EQ(seen.device, stack_.upper) << "a routine runs for the device that set it";
    EXPECT_EQ(seen.status, c.status);
  }
}

// Each row isolates one condition. The fifth asks only for cancellation, so although
// STATUS_CANCELLED is also an error code, the call can come from the cancel flag alone. The second
// asks for errors and cancellation but succeeds uncancelled, so no call is expected.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CompletionRoutineTest,
    ::testing::Values(RoutineCase{STATUS_SUCCESS, true, false, false, false, true},
                      RoutineCase{STATUS_SUCCESS, false, true, true, false, false},
                      RoutineCase{STATUS_UNSUCCESSFUL, false, true, false, false, true},
                      RoutineCase{STATUS_UNSUCCESSFUL, true, false, false, false, false},
                      RoutineCase{STATUS_CANCELLED, false, false, true, true, true},
                      RoutineCase{STATUS_CANCELLED, true, false, false, true, false}));

TEST_F(IrpCompletionTest, RequestBeyondTheDispatchTableIsRefusedAndCompleted) {
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IO_STATUS_BLOCK result{};
  PIRP irp = IoAllocateIrp(stack_.upper->StackSize, FALSE);
  ASSERT_NE(irp, nullptr);
  irp->UserIosb = &result;
  irp->UserEvent = &done;
  // 0xF0 is 240, well past the end of the dispatch table, so an unchecked index would read beyond
  // it and TestDispatch must not be reached.
  IoGetNextIrpStackLocation(irp)->MajorFunction = 0xF0;
  EXPECT_EQ(IoCallDriver(stack_.upper, irp), STATUS_INVALID_DEVICE_REQUEST);
  // The state is read rather than waited for: completion must already have happened when the call
  // returns, and a missing one fails the test instead of hanging it.
  EXPECT_EQ(KeReadStateEvent(&done), 1);
  EXPECT_EQ(result.Status, STATUS_INVALID_DEVICE_REQUEST);
}

TEST(EventTest, WaitWithTimeoutReturnsTimeoutThenSuccessOnceSet) {
  KEVENT event;
  KeInitializeEvent(&event, SynchronizationEvent, FALSE);
  LARGE_INTEGER shortWait;
  // A negative timeout is relative, in units of 100 ns: -50000 units make 5 ms.
  shortWait.QuadPart = -10 * 1000 * 5;  // 5 ms
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &shortWait),
            STATUS_TIMEOUT);
  KeSetEvent(&event, IO_NO_INCREMENT, FALSE);
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &shortWait),
            STATUS_SUCCESS);
  // A satisfied wait resets a synchronisation event.
  EXPECT_EQ(KeReadStateEvent(&event), 0);
}

TEST(PoolTest, BlocksFitThirtyTwoBitsAndFailuresCanBeInjected) {
  const ULONG tag = PoolTag("Test");
  void* block = ExAllocatePoolWithTag(NonPagedPool, 100, tag);
  ASSERT_NE(block, nullptr);
  const ULONG value = PoolAddressValue(block);
  EXPECT_EQ(PoolAddressFromValue(value), block);
  int onStack = 0;
  EXPECT_EQ(PoolAddressValue(&onStack), kNotPoolAddress);
  // The value lies beyond the arena's 128 MB, so it maps to null and a foreign address cannot come
  // back as a pool block.
  EXPECT_EQ(PoolAddressFromValue(kNotPoolAddress), nullptr);
  EXPECT_EQ(lumo::kernel::PoolBlocksInUse(tag), 1);
  ExFreePool(block);
  EXPECT_EQ(lumo::kernel::PoolBlocksInUse(tag), 0);
  // Exactly one failure is armed, so the first allocation below returns null and the second
  // succeeds.
  lumo::base::FailNextAllocations(1);
  EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 16, tag), nullptr);
  void* next = ExAllocatePoolWithTag(NonPagedPool, 16, tag);
  EXPECT_NE(next, nullptr);
  ExFreePool(next);
}

TEST(UsbdTest, MalformedConfigurationDescriptorsGiveNoRequest) {
  // A descriptor claiming more than it holds, and one whose interface has a zero length.
  alignas(4)
      UCHAR truncated[9 + 9] = {9, 2, 200, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 0xFF, 0, 0, 0};
  // Bytes 2 and 3 hold the total length, low byte first. Here it is 18 and matches the array, but
  // the interface's own length byte is 0, so a walk advancing by it would never move.
  alignas(4)
      UCHAR zeroLength[9 + 9] = {9, 2, 18, 0, 1, 1, 0, 0x80, 50, 0, 4, 0, 0, 1, 0xFF, 0, 0, 0};
  // Starts at a nonzero value so that the 0 expected later shows the call wrote it.
  USHORT size = 1;
  PURB urb = USBD_CreateConfigurationRequest(
      reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(zeroLength), &size);
  EXPECT_EQ(urb, nullptr);
  EXPECT_EQ(size, 0);
  // The walk stops at the declared end rather than running on into what follows.
  EXPECT_NE(USBD_ParseConfigurationDescriptor(
                reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(truncated), 0, 0),
            nullptr);
  // With 12 bytes declared, only 3 remain after the 9-byte configuration header, too few for the
  // 9-byte interface descriptor, so the interface found a moment ago must now be missed.
  truncated[2] = 12;
  EXPECT_EQ(USBD_ParseConfigurationDescriptor(
                reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(truncated), 0, 0),
            nullptr);
}

}  // namespace
