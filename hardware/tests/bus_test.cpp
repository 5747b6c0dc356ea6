/*
 * Exercises the simulated bus from the host's side: plugging and port numbers, the sharing of
 * isochronous bandwidth, and the pacing of transfers. Most bandwidth tests send raw control
 * requests through the two helpers below, while the streaming tests go through CameraHarness,
 * opening an alternate setting and capturing before they read. PacingTest puts in a manual clock
 * so that bus frames can be compared exactly; the RealtimePacing tests run on the default clock
 * and check a lower bound or the final status.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hardware/simulated_bus.h"
#include "hardware/tests/camera_harness.h"
#include "hardware/usb_descriptors.h"

namespace lumo::hardware {
namespace {

using test::CameraHarness;
using test::Row;

constexpr Row kL1Full{7, 1, 660, 482, 16, false};

// Hands back the bus's status, so a test can tell a refusal for bandwidth from the camera's own
// stall. The request has no data stage, hence the null buffer.
UsbStatus SetInterface(SimulatedBus& bus, int port, uint8_t alternate) {
  uint32_t transferred = 0;
  return bus.ControlTransfer(
      port, {usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface, alternate, 0, 0},
      nullptr, &transferred);
}

UsbStatus SetConfiguration(SimulatedBus& bus, int port, uint8_t value) {
  uint32_t transferred = 0;
  // The standard type and the host-to-device direction are both zero bits, so the recipient alone
  // makes up the request type.
  return bus.ControlTransfer(port, {usb::kRecipientDevice, usb::kSetConfiguration, value, 0, 0},
                             nullptr, &transferred);
}

TEST(BusDevices, PlugListKnowsTheModelsAndReportsStrangers) {
  SimulatedBus bus;
  // Covers stray spaces, an empty item, upper case, revision suffixes and a "none" amid other
  // items; just the unknown device is reported back.
  const std::vector<std::string> unknown =
      bus.PlugList(" sim:L1, sim:S1,sim:L1r104,,sim:nothing ,SIM:S2r103,none");
  EXPECT_EQ(unknown, std::vector<std::string>{"sim:nothing"});
  EXPECT_EQ(bus.Ports(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(bus.Camera(2)->Model().idProduct, 0x10);
  // The suffix is read as hexadecimal digits: r104 becomes 0x104.
  EXPECT_EQ(bus.Camera(3)->Revision(), 0x104);
  EXPECT_EQ(bus.Camera(4)->Revision(), 0x103);

  SimulatedBus empty;
  EXPECT_TRUE(empty.PlugList("none").empty());
  EXPECT_TRUE(empty.Ports().empty());
}

TEST(BusDevices, PortsAreReusedAndTheListenerHearsEveryChangeInOrder) {
  SimulatedBus bus;
  bus.Plug("sim:L1");
  std::vector<std::pair<int, bool>> heard;
  bus.SetPortListener([&](int port, bool plugged) { heard.emplace_back(port, plugged); });
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{1, true}})) << "told of what is there";
  EXPECT_EQ(bus.Plug("sim:S1"), 2);
  bus.Unplug(1);
  EXPECT_EQ(bus.Plug("sim:S2"), 1) << "the lowest free port";
  // An unknown name takes no port and sends the listener nothing, as the list of events below
  // shows.
  EXPECT_EQ(bus.Plug("sim:L9"), -1);
  EXPECT_TRUE(bus.UnplugByName("sim:S1"));
  EXPECT_FALSE(bus.UnplugByName("sim:S1"));
  // Port 7 is empty, so this adds no event either.
  bus.Unplug(7);
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{
                       {1, true}, {2, true}, {1, false}, {1, true}, {2, false}}));
  EXPECT_EQ(bus.Device(2), nullptr);
}

TEST(BusDevices, UnpluggedDeviceAnswersNoDevice) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  // Taken before the unplug, so the camera object outlives its port and can be asked directly at
  // the end.
  std::shared_ptr<UsbDevice> held = harness.bus().Device(harness.port());
  harness.bus().Unplug(harness.port());
  EXPECT_EQ(harness.SetMode(0), UsbStatus::kNoDevice);
  uint8_t buffer[1023];
  uint32_t length = 0;
  EXPECT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 1023, 1,
                                              &length),
            UsbStatus::kNoDevice);
  EXPECT_EQ(held->IsochronousIn(kIsochronousEndpoint, buffer, 1023, &length), UsbStatus::kNoDevice)
      << "whoever still holds it";
}

TEST(Bandwidth, AlternateSettingBeyondTheFreeBandwidthIsRefused) {
  SimulatedBus bus;
  const int port = bus.Plug("sim:L1");
  ASSERT_EQ(SetConfiguration(bus, port, 1), UsbStatus::kOk);
  // Lies between the camera's two packet sizes, 1023 for setting 0 and 640 for setting 1.
  bus.SetIsochronousBandwidth(1000);
  EXPECT_EQ(SetInterface(bus, port, 0), UsbStatus::kNoBandwidth);
  EXPECT_EQ(SetInterface(bus, port, 1), UsbStatus::kOk);
  EXPECT_EQ(bus.Camera(port)->AlternateSetting(), 1);
  EXPECT_EQ(bus.ReservedBandwidth(), 640u);
  bus.SetIsochronousBandwidth(600);
  EXPECT_EQ(SetInterface(bus, port, 0), UsbStatus::kNoBandwidth);
  EXPECT_EQ(SetInterface(bus, port, 1), UsbStatus::kNoBandwidth) << "its own 640 no longer fit";
  EXPECT_EQ(SetInterface(bus, port, 2), UsbStatus::kOk) << "bulk needs no isochronous bandwidth";
  // No such setting exists, so this is the camera's stall and not a matter of bandwidth.
  EXPECT_EQ(SetInterface(bus, port, 3), UsbStatus::kStall);
  EXPECT_EQ(bus.AlternateSettingRequests(port), (std::vector<uint8_t>{0, 1, 0, 1, 2, 3}));
}

TEST(Bandwidth, DevicesShareTheFrameAndDeconfiguringFreesIt) {
  SimulatedBus bus;
  const int l1 = bus.Plug("sim:L1");
  const int s1 = bus.Plug("sim:S1");
  ASSERT_EQ(SetConfiguration(bus, l1, 1), UsbStatus::kOk);
  ASSERT_EQ(SetConfiguration(bus, s1, 1), UsbStatus::kOk);
  ASSERT_EQ(SetInterface(bus, l1, 0), UsbStatus::kOk);
  EXPECT_EQ(SetInterface(bus, s1, 0), UsbStatus::kNoBandwidth) << "1023 + 768 > 1350";
  EXPECT_EQ(SetInterface(bus, s1, 1), UsbStatus::kNoBandwidth) << "1023 + 384 > 1350";
  // Gives back the 1023 bytes, after which the other camera's 768 fit into 1350.
  ASSERT_EQ(SetConfiguration(bus, l1, 0), UsbStatus::kOk);
  EXPECT_EQ(SetInterface(bus, s1, 0), UsbStatus::kOk);
  bus.Unplug(s1);
  EXPECT_EQ(bus.ReservedBandwidth(), 0u);
}

TEST(Bandwidth, IsochronousTransfersNeedAScheduledSetting) {
  CameraHarness harness("sim:L1");
  ASSERT_EQ(harness.SetConfiguration(1), UsbStatus::kOk);
  ASSERT_EQ(harness.SetMode(0), UsbStatus::kOk);
  uint8_t buffer[1023];
  uint32_t length = 0;
  // The configured camera is already on alternate 0, but without a SET_INTERFACE the bus has
  // reserved nothing for it.
  EXPECT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 1023, 1,
                                              &length),
            UsbStatus::kNoBandwidth);
  harness.bus().SetIsochronousBandwidth(100);
  EXPECT_EQ(harness.SetInterface(0), UsbStatus::kNoBandwidth);
  // A refused SET_INTERFACE must not count as scheduling the pipe.
  EXPECT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 1023, 1,
                                              &length),
            UsbStatus::kNoBandwidth);
}

// Pacing on a clock that moves only when the bus waits: frames are counted, not timed.
class PacingTest : public ::testing::Test {
 protected:
  PacingTest() {
    auto clock = std::make_unique<ManualFrameClock>();
    // The pointer is taken before the clock is moved into the harness, which keeps it alive;
    // clock_ is valid as long as harness_ is.
    clock_ = clock.get();
    harness_ = std::make_unique<CameraHarness>("sim:L1", BusPace::kRealtime, std::move(clock));
  }
  SimulatedBus& bus() { return harness_->bus(); }
  // Returns the sum of the packet lengths, because short and empty packets are also kOk. Needs an
  // isochronous setting opened first.
  uint32_t Read(uint32_t packets, uint32_t packetSize = 1023) {
    buffer_.resize(size_t{packets} * packetSize);
    lengths_.resize(packets);
    EXPECT_EQ(bus().IsochronousTransfer(harness_->port(), kIsochronousEndpoint, buffer_.data(),
                                        packetSize, packets, lengths_.data()),
              UsbStatus::kOk);
    uint32_t total = 0;
    for (uint32_t length : lengths_) total += length;
    return total;
  }

  ManualFrameClock* clock_;
  std::unique_ptr<CameraHarness> harness_;
  std::vector<uint8_t> buffer_;
  std::vector<uint32_t> lengths_;
};

TEST_F(PacingTest, AFullFrameTakesOneBusFramePerPacket) {
  harness_->Open(0);
  ASSERT_EQ(harness_->Capture(harness_->SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  const uint64_t start = clock_->Now();
  uint32_t received = 0;
  while (received < 660 * 482 + 16) received += Read(32);
  // 318136 bytes in packets of 1023: 311 packets, read in 10 chunks of 32.
  EXPECT_EQ(clock_->Now() - start, 320u);
  // The nine packets after the 311th come back empty: they cost bus frames but add no bytes.
  EXPECT_EQ(received, 660u * 482 + 16);
}

TEST_F(PacingTest, ThePipeIsNeverAskedForTwoPacketsInOneFrame) {
  harness_->Open(0);
  ASSERT_EQ(harness_->Capture(harness_->SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  // Moves the clock off zero, so the expected end shows that the idle frames before the first read
  // are not credited to it.
  clock_->Advance(5);
  // Two threads on one pipe share its frames instead of doubling the rate.
  std::thread other([&] { Read(16); });
  Read(16);
  other.join();
  // Whichever thread goes first, the two claims of 16 follow each other from frame 5 and end at
  // 37; side by side they would end at 21.
  EXPECT_EQ(clock_->Now(), 5u + 32);
}

TEST_F(PacingTest, FastPaceTakesNoBusTime) {
  harness_->Open(0);
  bus().SetPace(BusPace::kFast);
  ASSERT_EQ(harness_->Capture(harness_->SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  // 311 packets of 1023 hold the whole frame, so a single read empties it.
  EXPECT_EQ(Read(311), 660u * 482 + 16);
  EXPECT_EQ(clock_->Now(), 0u);
}

TEST_F(PacingTest, BulkMovesNineteenPacketsAFrame) {
  harness_->Open(2);
  ASSERT_EQ(harness_->Capture(harness_->SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  std::vector<uint8_t> buffer(32 * 64);
  uint32_t got = 0;
  ASSERT_EQ(bus().BulkTransfer(harness_->port(), kBulkEndpoint, buffer.data(), 2048, &got),
            UsbStatus::kOk);
  EXPECT_EQ(got, 2048u);
  // The 2048 bytes are 32 packets of 64; 19 go in the first frame and 13 in the second.
  EXPECT_EQ(clock_->Now(), 2u) << "2048 bytes need two frames of 1216";
}

TEST(RealtimePacing, TheBusClockRunsAtLeastAFramePerPacket) {
  CameraHarness harness("sim:S1", BusPace::kRealtime);
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor({8, 1, 325, 242, 1, false}, 300, 600)),
            UsbStatus::kOk);
  std::vector<uint8_t> buffer(768 * 24);
  uint32_t lengths[24];
  const uint64_t before = harness.bus().FrameNumber();
  ASSERT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer.data(),
                                              768, 24, lengths),
            UsbStatus::kOk);
  // Just a lower bound, since a real clock may run on while the thread waits to be scheduled.
  EXPECT_GE(harness.bus().FrameNumber() - before, 24u);
  // The 24 packets take 18432 bytes, far less than the 325 x 242 image, so none may come back
  // short.
  for (uint32_t length : lengths) EXPECT_EQ(length, 768u);
}

TEST(RealtimePacing, UnplugEndsATransferInFlight) {
  CameraHarness harness("sim:L1", BusPace::kRealtime);
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  // At one packet per 1 ms frame this read would last about two seconds, leaving ample time to
  // unplug.
  std::vector<uint8_t> buffer(1023 * 2000);
  std::vector<uint32_t> lengths(2000);
  std::atomic<bool> started{false};
  UsbStatus status = UsbStatus::kOk;
  std::thread reader([&] {
    // Set just before the call, so the unplug may land shortly before the transfer or during it;
    // kNoDevice is expected in both cases.
    started = true;
    status = harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer.data(),
                                               1023, 2000, lengths.data());
  });
  while (!started) std::this_thread::yield();
  harness.bus().Unplug(harness.port());
  // status is a plain variable written by the reader, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(status, UsbStatus::kNoDevice);
}

}  // namespace
}  // namespace lumo::hardware
