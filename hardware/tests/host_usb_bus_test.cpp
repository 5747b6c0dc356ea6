// The host bus over libusb, against simulated cameras behind umockdev's emulated device nodes:
// what becomes a port, how plugging reaches the listener, and what the transfers bring back.
#include "hardware/host_usb_bus.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <vector>

#include "hardware/camera_model.h"
#include "hardware/capture_setup.h"
#include "hardware/simulated_camera.h"
#include "hardware/tests/usb_testbed.h"
#include "hardware/usb_descriptors.h"
#include "tests/allocation_counter.h"

// libusb's Linux backend allocates its URB records on every submission: those are its own, set
// aside from what the host bus allocates.
extern "C" __attribute__((visibility("default"))) int LIBUSB_CALL
libusb_submit_transfer(libusb_transfer* transfer) {
  // This guard must outlive the forwarded call, since whatever libusb allocates while it exists is
  // set aside. The symbol lookup below falls under it as well.
  const lumo::test::SetAsideAllocations libusbOwn;
  // RTLD_NEXT finds the definition that comes after this one in the search order, which is
  // libusb's own. The name looked up is __func__, so this function has to be called exactly what
  // libusb calls it. The static keeps the lookup to the first submission.
  static const auto submit =
      reinterpret_cast<int(LIBUSB_CALL*)(libusb_transfer*)>(dlsym(RTLD_NEXT, __func__));
  return submit(transfer);
}

namespace lumo::hardware::test {
namespace {

// Vendor request that carries the bytes of a CaptureSetup; sending it asks for one frame.
constexpr uint8_t kCaptureRequest = 0x10;
constexpr uint8_t kModeRequest = 0x11;
constexpr uint32_t kPacketsPerRead = 32;
// Fills a buffer before a read, so that bytes no packet wrote can be told from samples.
constexpr uint8_t kUntouched = 0xEE;
// The L1's whole field, as its transport profile commands it.
constexpr CaptureSetup kL1Field{200, 96, 7, 1, 660, 482, {8, 0, 0}};

// Gives each test the shared testbed and remembers which devices the test plugged. The testbed
// outlives the single test, so a device left in it would show up as a port in the next one.
class HostUsbBusTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    bed_ = UsbTestbed::Get(&whyNot);
    // A skip here keeps the test body from running, but TearDown still runs. It does not touch the
    // null bed_ then, because nothing has been plugged and its loop is empty.
    if (bed_ == nullptr) GTEST_SKIP() << whyNot;
  }
  void TearDown() override {
    for (const EmulatedDevice& device : plugged_) bed_->Unplug(device);
  }

  // Tests plug through here rather than on bed_ directly, so that TearDown knows the device.
  EmulatedDevice Plug(const std::string& name, bool accessible = true) {
    plugged_.push_back(bed_->Plug(name, accessible));
    return plugged_.back();
  }
  void Unplug(const EmulatedDevice& device) {
    bed_->Unplug(device);
    // Forgets the device, or TearDown would unplug it a second time. Nodes identify devices
    // because each plug gets a node of its own. The device must still be in plugged_, as erase may
    // not be given the end iterator.
    plugged_.erase(std::find_if(plugged_.begin(), plugged_.end(),
                                [&](const EmulatedDevice& d) { return d.node == device.node; }));
  }
  // A failure to open is only recorded here and null is returned, so callers assert on the pointer
  // before they use it.
  static std::unique_ptr<HostUsbBus> OpenBus(
      CameraIdTable table = {}, HostUsbBus::Watch watch = HostUsbBus::Watch::kHotplug) {
    std::string error;
    auto bus = HostUsbBus::Open(std::move(table), &error, watch);
    EXPECT_NE(bus, nullptr) << error;
    return bus;
  }

  UsbTestbed* bed_ = nullptr;
  std::vector<EmulatedDevice> plugged_;
};

// One control transfer, by default without a data stage. The count of bytes transferred is
// dropped, so only the status tells the caller how it went.
UsbStatus Request(UsbBus& bus, int port, uint8_t requestType, uint8_t request, uint16_t value,
                  uint16_t index, uint8_t* data = nullptr, uint16_t length = 0) {
  uint32_t transferred = 0;
  return bus.ControlTransfer(port, {requestType, request, value, index, length}, data,
                             &transferred);
}

// What the driver does when a channel opens: configuration, alternate setting, camera awake.
UsbStatus Open(UsbBus& bus, int port, uint8_t alternate) {
  // Each later step runs only if the one before succeeded, so the status returned is that of the
  // first step that failed.
  UsbStatus status =
      Request(bus, port, usb::kTypeStandard | usb::kRecipientDevice, usb::kSetConfiguration, 1, 0);
  if (status == UsbStatus::kOk) {
    // For SET_INTERFACE the value is the alternate setting and the index is the interface, here 0.
    status = Request(bus, port, usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface,
                     alternate, 0);
  }
  if (status == UsbStatus::kOk) {
    status = Request(bus, port, usb::kTypeVendor | usb::kRecipientInterface, kModeRequest, 0, 0);
  }
  return status;
}

// The setup is written to a buffer on the stack, so this helper adds no heap allocation to the
// frames that AllocateNothingAfterTheFirst counts.
UsbStatus Capture(UsbBus& bus, int port, const CaptureSetup& setup) {
  uint8_t bytes[kCaptureSetupLength];
  setup.ToBytes(bytes);
  return Request(bus, port, usb::kTypeVendor | usb::kRecipientInterface, kCaptureRequest, 0, 0,
                 bytes, sizeof bytes);
}

// What a run of isochronous reads brought. The packet at index i starts at i times the packet
// size, and whatever lies past its length still holds kUntouched.
struct Reading {
  std::vector<uint8_t> bytes;  // every packet at its own offset
  std::vector<uint32_t> lengths;
};

// Isochronous reads of 32 packets until a read brings nothing.
Reading ReadUntilQuiet(UsbBus& bus, int port, uint32_t packetSize) {
  Reading reading;
  std::vector<uint8_t> chunk(kPacketsPerRead * packetSize);
  std::vector<uint32_t> lengths(kPacketsPerRead);
  while (true) {
    // Filled again for every read; otherwise the samples of the previous read would remain behind
    // a short packet and pass for data.
    std::fill(chunk.begin(), chunk.end(), kUntouched);
    EXPECT_EQ(bus.IsochronousTransfer(port, 0x81, chunk.data(), packetSize, kPacketsPerRead,
                                      lengths.data()),
              UsbStatus::kOk);
    // Only a read whose 32 packets are all empty ends the loop, and it is not added to the
    // reading. A read with some empty packets is kept whole, so the offsets stay regular.
    if (std::all_of(lengths.begin(), lengths.end(), [](uint32_t n) { return n == 0; })) break;
    reading.bytes.insert(reading.bytes.end(), chunk.begin(), chunk.end());
    reading.lengths.insert(reading.lengths.end(), lengths.begin(), lengths.end());
  }
  return reading;
}

TEST_F(HostUsbBusTest, ListedCamerasArePortsAndAUserFileAddsOthers) {
  Plug("sim:L1");
  Plug("sim:S1");
  const EmulatedDevice other = Plug("sim:other");
  {
    auto bus = OpenBus();
    ASSERT_NE(bus, nullptr);
    std::vector<std::string> models;
    for (int port : bus->Ports()) {
      const std::optional<PortIdentity> identity = bus->Identify(port);
      ASSERT_TRUE(identity.has_value());
      EXPECT_EQ(identity->idVendor, kLumoVendorId);
      // Searching backwards from position 0 can match only at the start, so this checks the
      // prefix.
      EXPECT_EQ(identity->location.rfind("usb:001/", 0), 0u) << identity->location;
      models.push_back(identity->model);
    }
    // Sorted so that the comparison does not depend on the order in which the ports are listed.
    std::sort(models.begin(), models.end());
    EXPECT_EQ(models, (std::vector<std::string>{"LUMO-L1/LUMO-S2", "LUMO-S1"}))
        << "the unlisted product is no port";
  }
  uint8_t descriptor[18] = {};
  // Asks the testbed's simulated bus, not the host bus, which has no port for this product. The
  // descriptor type goes in the high byte of the value and the index, 0, in the low byte.
  Request(bed_->bus(), other.port, usb::kDirectionIn, usb::kGetDescriptor,
          usb::kDeviceDescriptor << 8, 0, descriptor, sizeof descriptor);
  char line[64];
  // The product id is little-endian at offsets 10 and 11, so the byte at 11 is printed first:
  // bytes 34 12 become "1234".
  std::snprintf(line, sizeof line, "4c55:%02x%02x Rebadged camera\n", descriptor[11],
                descriptor[10]);
  CameraIdTable table;
  std::vector<std::string> problems;
  table.AddText(line, &problems);
  ASSERT_TRUE(problems.empty());
  auto bus = OpenBus(std::move(table));
  ASSERT_NE(bus, nullptr);
  // The two listed cameras and the one the added line names.
  EXPECT_EQ(bus->Ports().size(), 3u);
}

struct Change {
  int port;
  bool plugged;
};

// Plugs and unplugs as the listener hears them.
class Changes {
 public:
  // The function returned holds a pointer to this object, so it must be taken off the bus before
  // the object goes. The lock is there because the bus may call from a thread other than the one
  // that waits in Await.
  UsbBus::PortListener Listener() {
    return [this](int port, bool plugged) {
      std::lock_guard lock(mutex_);
      changes_.push_back({port, plugged});
      told_.notify_all();
    };
  }
  // The `count`th change, once it has come.
  Change Await(size_t count) {
    std::unique_lock lock(mutex_);
    // The condition looks at the number of changes kept, not at the notification, so a change that
    // came before the call is found at once. There is no time limit.
    told_.wait(lock, [&] { return changes_.size() >= count; });
    // Counts from 1. The change is copied out while the lock is held, since a later push_back may
    // move the elements.
    return changes_[count - 1];
  }

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  std::vector<Change> changes_;
};

// Runs the same test with both ways of watching, by hotplug events and by polling.
class HostUsbBusWatch : public HostUsbBusTest,
                        public testing::WithParamInterface<HostUsbBus::Watch> {};

// The device is plugged only after the listener is set, so the first change is its arrival and the
// second its removal.
TEST_P(HostUsbBusWatch, PlugAndUnplugWhileOpenReachTheListener) {
  auto bus = OpenBus({}, GetParam());
  ASSERT_NE(bus, nullptr);
  Changes changes;
  bus->SetPortListener(changes.Listener());
  const EmulatedDevice device = Plug("sim:S2");
  const Change plugged = changes.Await(1);
  EXPECT_TRUE(plugged.plugged);
  EXPECT_EQ(bus->Identify(plugged.port)->bcdDevice, 0x101);
  Unplug(device);
  const Change unplugged = changes.Await(2);
  EXPECT_FALSE(unplugged.plugged);
  // The removal has to name the port the arrival named, as the listener has nothing else to match
  // them by.
  EXPECT_EQ(unplugged.port, plugged.port);
  EXPECT_TRUE(bus->Ports().empty());
  // changes is destroyed before bus, being declared after it, so the listener is removed while the
  // object it points to still exists.
  bus->SetPortListener(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Watches, HostUsbBusWatch,
                         testing::Values(HostUsbBus::Watch::kHotplug, HostUsbBus::Watch::kPolling));

// The same camera on a plain simulated bus and behind libusb sends the same frame, packet for
// packet; after the frame the camera's packets are empty.
TEST_F(HostUsbBusTest, AFrameArrivesAsTheSimulatedBusDeliversIt) {
  Plug("sim:L1");
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  ASSERT_EQ(bus->Ports().size(), 1u);
  const int port = bus->Ports()[0];
  SimulatedBus twin;
  const int twinPort = twin.Plug("sim:L1");
  // The packet size for alternate setting 0, the one both buses are opened with below. It also
  // sets the spacing of the packets in the buffer.
  const uint32_t packet = LumoCameraModels()[0]->isochronousPacket[0];

  ASSERT_EQ(Open(*bus, port, 0), UsbStatus::kOk);
  ASSERT_EQ(Open(twin, twinPort, 0), UsbStatus::kOk);
  ASSERT_EQ(Capture(*bus, port, kL1Field), UsbStatus::kOk);
  ASSERT_EQ(Capture(twin, twinPort, kL1Field), UsbStatus::kOk);
  const Reading real = ReadUntilQuiet(*bus, port, packet);
  const Reading simulated = ReadUntilQuiet(twin, twinPort, packet);
  ASSERT_FALSE(real.bytes.empty());
  EXPECT_EQ(real.lengths, simulated.lengths);
  // This compares the bytes behind short packets too, which match only if both buses left the
  // filler there.
  EXPECT_TRUE(real.bytes == simulated.bytes);
  const uint32_t sent = std::accumulate(real.lengths.begin(), real.lengths.end(), 0u);
  // 660 x 482 is 318120 samples; with 16 further bytes the frame is 318136 bytes long.
  EXPECT_EQ(sent, 660u * 482u + 16u);
}

class HostUsbBusFrames : public HostUsbBusTest, public testing::WithParamInterface<uint8_t> {};

// After the first frame, frames on the isochronous (0) and bulk (2) alternate settings cost the
// calling thread no allocation besides libusb's own.
TEST_P(HostUsbBusFrames, AllocateNothingAfterTheFirst) {
  Plug("sim:L1");
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  const int port = bus->Ports()[0];
  const uint8_t alternate = GetParam();
  ASSERT_EQ(Open(*bus, port, alternate), UsbStatus::kOk);
  const uint32_t packet = LumoCameraModels()[0]->isochronousPacket[0];
  // Made once, before the counting. A bulk frame fits whole with room to spare, while each
  // isochronous read writes over the one before, since only the lengths matter here.
  std::vector<uint8_t> buffer(660u * 482u + 16u + kPacketsPerRead * packet);
  std::vector<uint32_t> lengths(kPacketsPerRead);
  // One frame, read as the driver reads it, into buffers made here; its byte count.
  const auto frame = [&] {
    // 0 marks a failure, as it can never equal the expected frame size.
    if (Capture(*bus, port, kL1Field) != UsbStatus::kOk) return 0u;
    uint32_t received = 0;
    if (alternate == kBulkAlternateSetting) {
      bus->BulkTransfer(port, kBulkEndpoint, buffer.data(), static_cast<uint32_t>(buffer.size()),
                        &received);
      return received;
    }
    // got starts at 1 only to enter the loop. It is added after each read, when it already holds
    // that read's sum, so reads of 300, 200 and 0 bytes give 500.
    for (uint32_t got = 1; got > 0; received += got) {
      if (bus->IsochronousTransfer(port, kIsochronousEndpoint, buffer.data(), packet,
                                   kPacketsPerRead, lengths.data()) != UsbStatus::kOk) {
        return 0u;
      }
      got = std::accumulate(lengths.begin(), lengths.end(), 0u);
    }
    return received;
  };
  // The first frame stays outside the count, so what is set up once for a transfer is not held
  // against the later frames.
  ASSERT_EQ(frame(), 660u * 482u + 16u);
  constexpr int kCounted = 5;
  uint64_t ours = 0;
  uint64_t libusbs = 0;
  bool whole = true;
  {
    // Counts this thread alone, and only within this block. The results are copied out so that the
    // expectations and the string below are not counted.
    lumo::test::AllocationCount count(lumo::test::AllocationCount::Threads::kThisOne);
    // frame() stands on the left of && so that it runs all five times, even after a frame has come
    // short.
    for (int i = 0; i < kCounted; ++i) whole = frame() == 660u * 482u + 16u && whole;
    ours = count.Allocations();
    libusbs = count.SetAside();
  }
  EXPECT_TRUE(whole);
  EXPECT_EQ(ours, 0u);
  // Recorded for information and not checked; the division rounds down.
  RecordProperty("libusb_allocations_per_frame", std::to_string(libusbs / kCounted));
}

INSTANTIATE_TEST_SUITE_P(AlternateSettings, HostUsbBusFrames,
                         testing::Values(uint8_t{0}, kBulkAlternateSetting),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return info.param == kBulkAlternateSetting ? "Bulk" : "Isochronous";
                         });

TEST_F(HostUsbBusTest, ShortPacketsKeepTheirLengthAndOffset) {
  const EmulatedDevice device = Plug("sim:L1");
  constexpr uint32_t kLimit = 100;
  // Cuts every packet the camera sends to 100 bytes, well inside the slot each packet has in the
  // buffer.
  device.responder->LimitPackets(kLimit);
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  const int port = bus->Ports()[0];
  const uint32_t packet = LumoCameraModels()[0]->isochronousPacket[0];
  ASSERT_EQ(Open(*bus, port, 0), UsbStatus::kOk);
  ASSERT_EQ(Capture(*bus, port, kL1Field), UsbStatus::kOk);
  std::vector<uint8_t> chunk(kPacketsPerRead * packet, kUntouched);
  std::vector<uint32_t> lengths(kPacketsPerRead);
  ASSERT_EQ(
      bus->IsochronousTransfer(port, 0x81, chunk.data(), packet, kPacketsPerRead, lengths.data()),
      UsbStatus::kOk);
  for (uint32_t i = 0; i < kPacketsPerRead; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(lengths[i], kLimit);
    // Byte 99 of the slot must have been written and byte 100 must not.
    EXPECT_NE(chunk[i * packet + kLimit - 1], kUntouched);
    EXPECT_EQ(chunk[i * packet + kLimit], kUntouched) << "a short packet wrote past its length";
  }
}

TEST_F(HostUsbBusTest, BulkSettingDeliversTheWholeFrame) {
  Plug("sim:L1");
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  const int port = bus->Ports()[0];
  ASSERT_EQ(Open(*bus, port, 2), UsbStatus::kOk);
  ASSERT_EQ(Capture(*bus, port, kL1Field), UsbStatus::kOk);
  // 2048 bytes more than the frame, so a full buffer cannot be what ends the transfer.
  std::vector<uint8_t> frame(660u * 482u + 16u + 2048u);
  uint32_t transferred = 0;
  ASSERT_EQ(bus->BulkTransfer(port, 0x82, frame.data(), static_cast<uint32_t>(frame.size()),
                              &transferred),
            UsbStatus::kOk);
  EXPECT_EQ(transferred, 660u * 482u + 16u) << "the device's short packet ends the transfer";
}

TEST_F(HostUsbBusTest, RefusalsKeepTheirMeaning) {
  const EmulatedDevice device = Plug("sim:L1");
  // Only the capture request is stalled. Opening uses other requests and still succeeds.
  device.responder->StallRequest(kCaptureRequest);
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  const int port = bus->Ports()[0];
  ASSERT_EQ(Open(*bus, port, 0), UsbStatus::kOk);
  EXPECT_EQ(Capture(*bus, port, kL1Field), UsbStatus::kStall);

  // Too little for alternate setting 1, so selecting it is refused. The limit belongs to the
  // testbed's bus, which later tests share, hence the reset below. An EXPECT in between lets the
  // test reach that reset even when the check fails.
  bed_->bus().SetIsochronousBandwidth(100);
  EXPECT_EQ(
      Request(*bus, port, usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface, 1, 0),
      UsbStatus::kNoBandwidth);
  bed_->bus().SetIsochronousBandwidth(kDefaultIsochronousBandwidth);

  // The host bus may not have noticed the removal yet; the read has to report the missing device
  // either way.
  Unplug(device);
  uint32_t lengths[kPacketsPerRead];
  std::vector<uint8_t> chunk(kPacketsPerRead * 1023);
  EXPECT_EQ(bus->IsochronousTransfer(port, 0x81, chunk.data(), 1023, kPacketsPerRead, lengths),
            UsbStatus::kNoDevice);
}

TEST_F(HostUsbBusTest, AKernelDriverIsDetachedForTheCameraAndReattachedWhenItIsLetGo) {
  const EmulatedDevice device = Plug("sim:S1");
  // Bound before the bus opens, so the driver already holds the interface when the camera is
  // wanted.
  device.responder->BindKernelDriver("lumo-other");
  auto bus = OpenBus();
  ASSERT_NE(bus, nullptr);
  const int port = bus->Ports()[0];
  ASSERT_EQ(Open(*bus, port, 0), UsbStatus::kOk);
  EXPECT_EQ(device.responder->Detaches(), 1);
  EXPECT_EQ(device.responder->Claims(), 1);
  EXPECT_EQ(device.responder->KernelDriver(), "");
  // Lets go of the port on the host bus only. The device stays plugged in the testbed, so there is
  // still something to give back to its driver.
  bus->Unplug(port);
  EXPECT_EQ(device.responder->Reattaches(), 1);
  EXPECT_EQ(device.responder->KernelDriver(), "lumo-other");
}

// Without CAP_DAC_OVERRIDE in this thread, as for a user without the udev rule.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    // Version 3 of the interface uses two data structures, for capabilities 0 to 31 and 32 to 63.
    // Process id 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capget, &header, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // Both capabilities have numbers below 32 and so sit in the first structure. Only the
    // effective set is reduced; they stay permitted, which is what lets the destructor raise them
    // again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header, reduced);
  }
  // Has to run in the thread that made the object, since capabilities belong to a thread.
  ~WithoutFileOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &header, saved_);
  }

 private:
  __user_cap_data_struct saved_[2]{};
};

TEST_F(HostUsbBusTest, ANodeWithoutPermissionIsToldWithWhatToDo) {
  const EmulatedDevice device = Plug("sim:L1", /*accessible=*/false);
  testing::internal::CaptureStderr();
  std::unique_ptr<HostUsbBus> bus;
  {
    // The devices present are opened in the thread that opens the bus.
    const WithoutFileOverride user;
    bus = OpenBus();
  }
  // Ends the capture before the first assertion that can leave the test.
  const std::string told = testing::internal::GetCapturedStderr();
  ASSERT_NE(bus, nullptr);
  EXPECT_TRUE(bus->Ports().empty());
  EXPECT_NE(told.find("no permission to open the LUMO-L1/LUMO-S2 camera at " + device.node),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("60-lumo-cameras.rules"), std::string::npos) << told;
  // One line in all: the message is neither repeated nor joined by another.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

}  // namespace
}  // namespace lumo::hardware::test
