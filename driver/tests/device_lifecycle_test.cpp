// Devices as cameras come and go: numbers, configuration and its fallbacks, power, stop and
// start, removal with a read in flight, and what is left behind.
#include <algorithm>
#include <functional>
#include <thread>

#include "driver/tests/driver_test_support.h"
#include "platform/base/faults.h"
#include "platform/kernel/pool.h"
#include "platform/kernel/usb_descriptors.h"

namespace lumo::test {
namespace {

// The Win32 error paired below with STATUS_DEVICE_DATA_ERROR.
constexpr DWORD kErrorCrc = 23;
constexpr DWORD kErrorNoSystemResources = 1450;
// The leak checks count blocks under this tag, so it must equal the one the driver allocates with,
// or they would pass on nothing.
constexpr ULONG kDriverTag = PoolTag("Wdm ");

using DeviceLifecycleTest = DriverTest;

// Device numbers have one digit, so ten cameras fill them. The eleventh must be left alone, and a
// number set free by an unplug must be given out again.
TEST_F(DeviceLifecycleTest, TenCamerasGetNumbersZeroToNineAndAnEleventhNone) {
  std::vector<int> ports;
  for (int i = 0; i < 11; ++i) ports.push_back(kernel::PlugCamera("sim:L1"));
  for (int device = 0; device < 10; ++device) {
    HANDLE file = OpenChannel(device, 2);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "device " << device;
    CloseHandle(file);
  }
  EXPECT_EQ(OpenPath("\\\\.\\LUMODRV10\\Channel2"), INVALID_HANDLE_VALUE);
  // The camera that got no device is not driven: it was never told to go to standby.
  EXPECT_TRUE(TheRecordingBus().Controls(0x11).size() >= 10);
  // Looks for the last camera's port among the mode requests, because a total alone would not show
  // which camera received them.
  bool eleventhTouched = false;
  for (const ControlRecord& record : TheRecordingBus().Controls(0x11)) {
    if (record.port == ports.back()) eleventhTouched = true;
  }
  EXPECT_FALSE(eleventhTouched);

  // A freed number goes to the next camera.
  kernel::UnplugCamera(ports[0]);
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE);
  // A different model on purpose: it answers to channel 1, so the open below can succeed only if
  // number 0 now belongs to the new camera.
  kernel::PlugCamera("sim:S1");
  HANDLE file = OpenChannel(0, 1);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// Follows mode and configuration through start, open and close: the camera is awake and configured
// just while its channel is open.
TEST_F(DeviceLifecycleTest, StartLeavesTheCameraUnconfiguredInStandbyAndOpenWakesIt) {
  const int port = kernel::PlugCamera("sim:L1");
  auto camera = TheSimulatedBus().Camera(port);
  EXPECT_EQ(camera->Mode(), hardware::CameraMode::kStandby);
  EXPECT_EQ(camera->Configuration(), 0);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(camera->Mode(), hardware::CameraMode::kActive);
  EXPECT_NE(camera->Configuration(), 0);
  CloseHandle(file);
  EXPECT_EQ(camera->Mode(), hardware::CameraMode::kStandby);
  EXPECT_EQ(camera->Configuration(), 0);
  // Isochronous bandwidth belongs to the chosen alternate setting, so closing has to hand it back
  // for other devices on the bus.
  EXPECT_EQ(TheSimulatedBus().ReservedBandwidth(), 0u);
}

// How much isochronous bandwidth the bus offers, and which alternate settings a create should then
// request, in order. When the open succeeds, the last attempt is the setting the camera stays on.
struct FallbackCase {
  const char* camera;
  int channel;
  uint32_t bandwidth;  // 0: whatever the second isochronous setting needs
  std::vector<uint8_t> attempts;
  bool opens;
};

class AlternateSettingTest : public DriverTest,
                             public ::testing::WithParamInterface<FallbackCase> {};

// Starves the bus of bandwidth so the first choices fail, then compares the requests made by the
// open with the expected list.
TEST_P(AlternateSettingTest, CreateTriesTheSettingsTheModelAllows) {
  const FallbackCase& c = GetParam();
  const int port = kernel::PlugCamera(c.camera);
  auto camera = TheSimulatedBus().Camera(port);
  uint32_t bandwidth = c.bandwidth;
  // Exactly enough for setting 1, so the attempt at setting 0 fails and the next one fits.
  if (bandwidth == 0) bandwidth = camera->Layout().Find(0, 1)->IsochronousBytesPerFrame();
  TheSimulatedBus().SetIsochronousBandwidth(bandwidth);
  // Plugging the camera may have requested settings already; the count lets the test skip those
  // and compare only the open's own.
  const size_t before = TheSimulatedBus().AlternateSettingRequests(port).size();

  HANDLE file = OpenChannel(0, c.channel);
  const std::vector<uint8_t> all = TheSimulatedBus().AlternateSettingRequests(port);
  const std::vector<uint8_t> attempts(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(attempts, c.attempts);
  EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
  if (file != INVALID_HANDLE_VALUE) {
    EXPECT_EQ(camera->AlternateSetting(), c.attempts.back());
    CloseHandle(file);
  } else {
    EXPECT_EQ(GetLastError(), kErrorNoSystemResources);
    EXPECT_EQ(camera->Mode(), hardware::CameraMode::kStandby);
    // A failed open has to undo its earlier steps as well: the camera goes back to standby and
    // loses its configuration.
    EXPECT_EQ(camera->Configuration(), 0);
    // The failed open gave the channel back.
    TheSimulatedBus().SetIsochronousBandwidth(hardware::kDefaultIsochronousBandwidth);
    HANDLE again = OpenChannel(0, c.channel);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
  }
}

// A bandwidth of 1 is too little for settings 0 and 1. sim:L1 then falls back to setting 2 and
// opens, while sim:S1 makes no third attempt and its open fails.
INSTANTIATE_TEST_SUITE_P(
    Models, AlternateSettingTest,
    ::testing::Values(FallbackCase{"sim:L1", 2, hardware::kDefaultIsochronousBandwidth, {0}, true},
                      FallbackCase{"sim:L1", 2, 0, {0, 1}, true},
                      FallbackCase{"sim:L1", 2, 1, {0, 1, 2}, true},
                      FallbackCase{"sim:S1", 1, 0, {0, 1}, true},
                      FallbackCase{"sim:S1", 1, 1, {0, 1}, false}));

// The power handler decides by the open count alone, not by the state asked for: D3 is granted
// before the open and refused during it, and D0 is granted after the close.
TEST_F(DeviceLifecycleTest, PowerIsRefusedWhileAChannelIsOpen) {
  const int port = kernel::PlugCamera("sim:L1");
  EXPECT_EQ(kernel::SetCameraPower(port, PowerDeviceD3), STATUS_SUCCESS);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(kernel::SetCameraPower(port, PowerDeviceD3), STATUS_INVALID_DEVICE_STATE);
  CloseHandle(file);
  EXPECT_EQ(kernel::SetCameraPower(port, PowerDeviceD0), STATUS_SUCCESS);
}

// Stop deletes the symbolic link, so the open fails with a missing file before it reaches the
// driver. Start registers the link again.
TEST_F(DeviceLifecycleTest, StopTakesTheNameAwayAndANewStartBringsItBack) {
  const int port = kernel::PlugCamera("sim:L1");
  EXPECT_EQ(kernel::StopCamera(port), STATUS_SUCCESS);
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(TheSimulatedBus().Camera(port)->Mode(), hardware::CameraMode::kStandby);
  EXPECT_EQ(kernel::StartCamera(port), STATUS_SUCCESS);
  HANDLE file = OpenChannel(0, 2);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// Pins a read on the bus, unplugs the camera, and checks that removal stays blocked until the read
// has given back its hold. Afterwards the old handle must fail cleanly and still close.
TEST_F(DeviceLifecycleTest, RemovalWaitsForTheReadInFlightAndLaterRequestsFail) {
  const int port = kernel::PlugCamera("sim:L1");
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const uint16_t packet = Query(file).Shutter;
  TransportCommand capture = CaptureCommand(7, 1, 660, 482, 8);
  ASSERT_TRUE(WriteCommand(file, capture));

  TheRecordingBus().HoldTransfers(true);
  std::vector<uint8_t> buffer(32u * packet);
  // Starts as TRUE so that the failure checked below must come from the read itself.
  BOOL readResult = TRUE;
  std::thread reader([&] {
    DWORD read = 0;
    readResult = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
  });
  // Without this wait the unplug could overtake the read, which would then be refused by the
  // present flag and never be in flight.
  ASSERT_TRUE(TheRecordingBus().WaitForHeldTransfer());
  TheRecordingBus().Unplug(port);
  EXPECT_FALSE(kernel::WaitForPnpIdle(300)) << "removal must wait for the read";
  TheRecordingBus().HoldTransfers(false);
  // The join comes before readResult is looked at, since the reader thread writes it.
  reader.join();
  EXPECT_TRUE(kernel::WaitForPnpIdle(10000));
  EXPECT_FALSE(readResult) << "the camera was gone when the transfer ran";

  DWORD count = 0;
  // Removal has cleared the present flag, so a request on the old handle is refused with a data
  // error instead of reaching the bus.
  EXPECT_FALSE(ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr));
  EXPECT_EQ(GetLastError(), kErrorCrc);
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_DEVICE_DATA_ERROR);
  EXPECT_FALSE(WriteCommand(file, capture));
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_DEVICE_DATA_ERROR);
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(CloseHandle(file));
  // Counted after the close, so that blocks tied to the handle would show as well as those of the
  // device.
  EXPECT_EQ(kernel::PoolBlocksInUse(kDriverTag), 0);
}

// The counterpart of the read test for a handler that is still running: deconfiguring frees the
// pipe the write uses, so it may happen only after the write's hold is gone.
TEST_F(DeviceLifecycleTest, RemovalUndoesTheConfigurationOnlyAfterTheRequestsInProgress) {
  const int port = kernel::PlugCamera("sim:L1");
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The capture write waits on the wire with its handler still running.
  TheRecordingBus().HoldControlRequest(0x10);
  TransportCommand capture = CaptureCommand(7, 1, 660, 482, 8);
  BOOL written = FALSE;
  std::thread writer([&] { written = WriteCommand(file, capture); });
  ASSERT_TRUE(TheRecordingBus().WaitForHeldTransfer());
  // The open configured the camera with the same request, so the record is emptied to leave just
  // what removal sends.
  TheRecordingBus().ClearRecords();
  TheRecordingBus().Unplug(port);
  EXPECT_FALSE(kernel::WaitForPnpIdle(300)) << "removal must wait for the write";
  EXPECT_TRUE(TheRecordingBus().Controls(USB_REQUEST_SET_CONFIGURATION).empty())
      << "the configuration went while the write still used its pipe";
  // Passing -1 lifts the hold on request 0x10 and lets the write finish.
  TheRecordingBus().HoldControlRequest(-1);
  writer.join();
  EXPECT_TRUE(kernel::WaitForPnpIdle(10000));
  EXPECT_TRUE(written);
  const auto unconfigure = TheRecordingBus().Controls(USB_REQUEST_SET_CONFIGURATION);
  // One request with value 0, which in USB means unconfigured: removal undoes the configuration
  // once and does not select another.
  ASSERT_EQ(unconfigure.size(), 1u);
  EXPECT_EQ(unconfigure[0].setup.value, 0);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(kernel::PoolBlocksInUse(kDriverTag), 0);
}

// Ownership and configuration are separate: a stop drops the pipe but not the owner, and a start
// does not give the channel to anyone else.
TEST_F(DeviceLifecycleTest, StopAndStartWithAChannelOpenKeepItWithItsOwner) {
  const int port = kernel::PlugCamera("sim:L1");
  auto camera = TheSimulatedBus().Camera(port);
  HANDLE owner = OpenChannel(0, 2);
  ASSERT_NE(owner, INVALID_HANDLE_VALUE);
  // Taken before the stop, because the same query answers 0 once the pipe is gone.
  const uint16_t packet = Query(owner).Shutter;
  ASSERT_EQ(kernel::StopCamera(port), STATUS_SUCCESS);
  EXPECT_EQ(camera->Configuration(), 0);

  // The stop took the pipe away with the configuration.
  std::vector<uint8_t> buffer(32u * packet);
  DWORD read = 1;
  // The handle still passes the channel check; it is the missing pipe that makes the read an
  // invalid parameter.
  EXPECT_FALSE(ReadFile(owner, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr));
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(Query(owner).Shutter, 0);

  ASSERT_EQ(kernel::StartCamera(port), STATUS_SUCCESS);
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE) << "the channel still has its owner";
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INSUFFICIENT_RESOURCES);
  // The open count also survives the stop and the start, so the power rule still holds.
  EXPECT_EQ(kernel::SetCameraPower(port, PowerDeviceD3), STATUS_INVALID_DEVICE_STATE);
  EXPECT_TRUE(CloseHandle(owner));
  HANDLE next = OpenChannel(0, 2);
  ASSERT_NE(next, INVALID_HANDLE_VALUE);
  // The restart left the camera unconfigured, so it is the new open that configures it.
  EXPECT_NE(camera->Configuration(), 0);
  CloseHandle(next);
}

// Lets the camera accept its setting and then fails the next allocation, the moment at which
// camera and driver could disagree about the configuration.
TEST_F(DeviceLifecycleTest, PoolRunningOutAsTheCameraTakesItsSettingLeavesNoStrayConfiguration) {
  const int port = kernel::PlugCamera("sim:L1");
  auto camera = TheSimulatedBus().Camera(port);
  bool failed = false;
  // The flag arms the failure on the first SET_INTERFACE only, so later ones run with a working
  // pool.
  TheRecordingBus().SetAnswerFilter([&](const hardware::UsbSetup& setup, uint8_t*, uint32_t) {
    if (setup.request == USB_REQUEST_SET_INTERFACE && !failed) {
      failed = true;
      base::FailNextAllocations(1);
    }
  });
  // The bulk name makes one attempt only.
  HANDLE file = OpenPath(DevicePath(0, "\\Channel2Bulk"));
  // Disarms a failure the open did not use up, so it cannot hit a later allocation.
  base::FailNextAllocations(0);
  ASSERT_TRUE(failed);
  // Either outcome of the open is accepted. What must hold is that the camera is configured if the
  // open succeeded and not configured if it failed.
  EXPECT_EQ(file != INVALID_HANDLE_VALUE, camera->Configuration() != 0)
      << "configured exactly while a channel is open";
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  EXPECT_EQ(camera->Configuration(), 0);
  EXPECT_EQ(camera->Mode(), hardware::CameraMode::kStandby);
}

// Rewrites every configuration descriptor the device sends (the whole one, not its head).
void OnConfigurationDescriptor(const std::function<void(uint8_t* data, uint32_t length)>& change) {
  // The filter outlives this call, so it captures its own copy of the change.
  TheRecordingBus().SetAnswerFilter(
      [change](const hardware::UsbSetup& setup, uint8_t* data, uint32_t transferred) {
        // The high byte of the request's value is the descriptor type: 0x0200 asks for type 2, a
        // configuration.
        const bool configuration = setup.request == USB_REQUEST_GET_DESCRIPTOR &&
                                   (setup.value >> 8) == USB_CONFIGURATION_DESCRIPTOR_TYPE;
        // An answer no longer than the fixed header is passed on as it is, so the driver still
        // learns the true total length from it and sizes the next fetch by that.
        if (configuration && transferred > sizeof(USB_CONFIGURATION_DESCRIPTOR)) {
          change(data, transferred);
        }
      });
}

// The header fetch gives the true length and the full fetch a larger one. Trusting the second
// would send the driver past the end of its block, so the open has to fail.
TEST_F(DeviceLifecycleTest, ConfigurationDescriptorClaimingMoreThanItsFetchFailsTheOpen) {
  const int port = kernel::PlugCamera("sim:L1");
  OnConfigurationDescriptor([](uint8_t* data, uint32_t) {
    // Bytes 2 and 3 hold the total length, low byte first. A true length of 64 becomes 264, stored
    // as 08 01.
    const int claimed = (data[2] | data[3] << 8) + 200;
    data[2] = static_cast<uint8_t>(claimed);
    data[3] = static_cast<uint8_t>(claimed >> 8);
  });
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), kErrorCrc);
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_DEVICE_DATA_ERROR);
  EXPECT_EQ(TheSimulatedBus().Camera(port)->Configuration(), 0);
  EXPECT_EQ(TheSimulatedBus().Camera(port)->Mode(), hardware::CameraMode::kStandby);
}

// Shrinks the packets so that a 32-bit read length can ask for a huge number of them, which the
// driver must refuse before it sizes the URB.
TEST_F(DeviceLifecycleTest, ReadOfMorePacketsThanATransferDescribesIsRefused) {
  kernel::PlugCamera("sim:L1");
  // A camera with tiny isochronous packets.
  constexpr uint16_t kTinyPacket = 4;
  OnConfigurationDescriptor([](uint8_t* data, uint32_t length) {
    // Steps from descriptor to descriptor by the length in each one's first byte. The test for at
    // least 2 stops a zero length from looping forever, and the 7 keeps an endpoint's bytes inside
    // the data.
    for (uint32_t at = 0; at + 7 <= length && data[at] >= 2; at += data[at]) {
      if (data[at + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE &&
          (data[at + 3] & USB_ENDPOINT_TYPE_MASK) == USB_ENDPOINT_TYPE_ISOCHRONOUS) {
        // Bytes 4 and 5 of an endpoint descriptor are its packet size, low byte first.
        data[at + 4] = kTinyPacket;
        data[at + 5] = 0;
      }
    }
  });
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Confirms that the driver took over the rewritten size; with normal packets the read below
  // would test something else.
  ASSERT_EQ(Query(file).Shutter, kTinyPacket);
  // So many packets that their descriptors' size wraps around 32 bits; the caller's length is
  // all the driver goes by before it asks the camera.
  const DWORD length = 0x15555556u * kTinyPacket;
  // Far smaller than the length passed to the read, so the refusal must come before a byte is
  // stored. The fill shows that none was.
  std::vector<uint8_t> buffer(4096, 0xA5);
  DWORD read = 1;
  // At 12 bytes for each packet descriptor, 0x15555556 of them need 2^32 + 8 bytes, which wraps to
  // 8.
  EXPECT_FALSE(ReadFile(file, buffer.data(), length, &read, nullptr));
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xA5), 4096);
  CloseHandle(file);
}

// Fails the first allocation of the create. The second open proves that the failed one did not
// keep the channel claimed.
TEST_F(DeviceLifecycleTest, PoolExhaustedAtCreateFailsTheOpenAndKeepsTheChannelFree) {
  const int port = kernel::PlugCamera("sim:L1");
  base::FailNextAllocations(1);
  EXPECT_EQ(OpenChannel(0, 2), INVALID_HANDLE_VALUE);
  base::FailNextAllocations(0);
  EXPECT_EQ(GetLastError(), kErrorNoSystemResources);
  EXPECT_EQ(TheSimulatedBus().Camera(port)->Mode(), hardware::CameraMode::kStandby);
  HANDLE file = OpenChannel(0, 2);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST_F(DeviceLifecycleTest, PoolExhaustedForAReadFailsOnlyThatRead) {
  kernel::PlugCamera("sim:L1");
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const uint16_t packet = Query(file).Shutter;
  TransportCommand capture = CaptureCommand(7, 1, 660, 482, 8);
  ASSERT_TRUE(WriteCommand(file, capture));
  std::vector<uint8_t> buffer(32u * packet);
  DWORD read = 0;
  // The pipe reset takes the first block, the transfer the second.
  base::FailNextAllocations(2);
  // Two failures are armed because a failed pipe reset does not end the read; with one, the
  // transfer would still get its block.
  EXPECT_FALSE(ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr));
  base::FailNextAllocations(0);
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INSUFFICIENT_RESOURCES);
  // The same read on the same handle now succeeds, so the failure cost neither the channel nor the
  // captured picture.
  EXPECT_TRUE(ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr));
  EXPECT_EQ(read, buffer.size());
  CloseHandle(file);
}

// Plugs four models, uses one, then removes them all with a handle still open, so both device and
// handle cleanup are covered.
TEST_F(DeviceLifecycleTest, NothingOfTheDriversPoolOutlivesItsDevices) {
  for (const char* name : {"sim:L1", "sim:S1", "sim:S2", "sim:other"}) kernel::PlugCamera(name);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Query(file);
  // Shows that the tag really counts the driver's blocks, without which the zero below would prove
  // little.
  EXPECT_GT(kernel::PoolBlocksInUse(kDriverTag), 0);
  kernel::UnplugAllCameras();
  CloseHandle(file);
  EXPECT_EQ(kernel::PoolBlocksInUse(kDriverTag), 0);
  // Blocks under this second tag would not show in the driver's own count, so they are checked
  // separately.
  EXPECT_EQ(kernel::PoolBlocksInUse(PoolTag("USBD")), 0);
}

}  // namespace
}  // namespace lumo::test
