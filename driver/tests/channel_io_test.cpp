// Channel requests as the transport makes them: names, the query, capture commands, reads.
#include <cstring>
#include <thread>

#include "driver/tests/driver_test_support.h"

namespace lumo::test {
namespace {

// The Win32 error an open reports when the driver answers STATUS_INSUFFICIENT_RESOURCES, as the
// paired checks below show.
constexpr DWORD kErrorNoSystemResources = 1450;

// Asks the simulated camera itself, not the driver, so it can serve as the expected value for a
// query's reply. It follows the alternate setting in force, so call it after the open that selects
// one; an unknown setting gives 0.
uint16_t PacketSizeOf(int port) {
  auto camera = TheSimulatedBus().Camera(port);
  const auto* setting = camera->Layout().Find(0, camera->AlternateSetting());
  return setting == nullptr ? 0 : setting->endpoints.at(0).maxPacketSize;
}

// One camera model and what the driver should make of it: the digit of its channel name, and the
// product, revision and two flags its query reply should carry.
struct NamingCase {
  const char* camera;
  int channel;
  uint16_t product;
  uint16_t revision;
  uint8_t flag1;
  uint8_t flag2;
};

class ChannelNamingTest : public DriverTest, public ::testing::WithParamInterface<NamingCase> {};

// Tries the wrong digits first, then the right one, so the final open also shows that refused
// opens leave the channel free.
TEST_P(ChannelNamingTest, ChannelDigitAndQueryReplyFollowTheCamera) {
  const NamingCase& c = GetParam();
  const int port = kernel::PlugCamera(c.camera);
  ASSERT_GT(port, 0);
  for (int other = 0; other <= 4; ++other) {
    if (other == c.channel) continue;
    EXPECT_EQ(OpenChannel(0, other), INVALID_HANDLE_VALUE) << "channel " << other;
  }
  HANDLE file = OpenChannel(0, c.channel);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The reply reuses the command's fields for other values: Shutter carries the packet size,
  // StartColumn the product and StartLine the revision.
  TransportCommand reply = Query(file);
  EXPECT_EQ(reply.Shutter, PacketSizeOf(port));
  // Needed beside the comparison above, since PacketSizeOf answers 0 for a missing setting and two
  // zeros would match.
  EXPECT_NE(reply.Shutter, 0);
  EXPECT_EQ(reply.Gain, 0);
  EXPECT_EQ(reply.StartColumn, c.product);
  EXPECT_EQ(reply.StartLine, c.revision);
  EXPECT_EQ(reply.Opcode, kTransportOpcodeQuery);
  EXPECT_EQ(reply.CameraByte13, c.flag1);
  EXPECT_EQ(reply.CameraByte14, c.flag2);
  EXPECT_TRUE(CloseHandle(file));
}

// Product 0x13 alone does not settle the channel: revisions 0x100 and 0x104 give channel 2, while
// 0x101, 0x102, 0x103, 0x105 and 0x106 give channel 3. The flags vary with the revision too, and
// product 0x21 ends up on channel 0.
INSTANTIATE_TEST_SUITE_P(Models, ChannelNamingTest,
                         ::testing::Values(NamingCase{"sim:S1", 1, 0x10, 0x100, 0, 0},
                                           NamingCase{"sim:L1", 2, 0x13, 0x100, 0, 0},
                                           NamingCase{"sim:S2", 3, 0x13, 0x101, 0, 0},
                                           NamingCase{"sim:S2r102", 3, 0x13, 0x102, 0, 1},
                                           NamingCase{"sim:S2r103", 3, 0x13, 0x103, 1, 1},
                                           NamingCase{"sim:L1r104", 2, 0x13, 0x104, 1, 0},
                                           NamingCase{"sim:S2r105", 3, 0x13, 0x105, 0, 0},
                                           NamingCase{"sim:S2r106", 3, 0x13, 0x106, 0, 1},
                                           NamingCase{"sim:other", 0, 0x21, 0x100, 0, 0}));

// The text behind the device name and its expected fate. bindsChannel matters just for names that
// open, because a refused one returns from the test before it is looked at.
struct OpenCase {
  const char* rest;
  bool opens;
  bool bindsChannel;
};

class ChannelNameTest : public DriverTest, public ::testing::WithParamInterface<OpenCase> {};

// An open can end in three ways: refused, opened with the channel, or opened as a bare device
// handle. A query tells the last two apart, since it succeeds only on a handle that owns the
// channel.
TEST_P(ChannelNameTest, LeadingPartsOfEitherNameBindTheChannel) {
  const OpenCase& c = GetParam();
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  HANDLE file = OpenPath(DevicePath(0, c.rest));
  if (!c.opens) {
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorNoSystemResources);
    EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INSUFFICIENT_RESOURCES);
    return;
  }
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  TransportCommand query{};
  query.Opcode = kTransportOpcodeQuery;
  EXPECT_EQ(WriteCommand(file, query), c.bindsChannel);
  if (!c.bindsChannel) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_HANDLE);
    uint8_t buffer[4096];
    // Starts at 1 so that the 0 checked below must have been written by the failed read.
    DWORD read = 1;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_HANDLE);
    EXPECT_EQ(read, 0u);
  }
  CloseHandle(file);
}

// The camera's names are \Channel2 and \Channel2Bulk, and a leading part of either will do: \Chan
// begins both, \Channel2B just the second. \Channel22 departs from the bulk name at its last digit
// and is longer than the plain one, so it fails. The lower-case entry shows that case counts, and
// the empty one opens the device without a channel.
INSTANTIATE_TEST_SUITE_P(
    Names, ChannelNameTest,
    ::testing::Values(OpenCase{"\\Channel2", true, true}, OpenCase{"\\Chan", true, true},
                      OpenCase{"\\Channel2Bulk", true, true}, OpenCase{"\\Channel2B", true, true},
                      OpenCase{"", true, false}, OpenCase{"\\Channel3", false, false},
                      OpenCase{"\\Channel22", false, false}, OpenCase{"\\channel2", false, false}));

// Uses the parameterized fixture without a parameter, so GetParam must not be called here. Opening
// the plain name second shows that a create moves the camera back from the bulk setting instead of
// keeping what the last owner chose.
TEST_F(ChannelNameTest, BulkNameSelectsTheBulkSettingAndThePlainNameTheIsochronousOne) {
  const int port = kernel::PlugCamera("sim:L1");
  HANDLE bulk = OpenPath(DevicePath(0, "\\Channel2Bulk"));
  ASSERT_NE(bulk, INVALID_HANDLE_VALUE);
  EXPECT_EQ(TheSimulatedBus().Camera(port)->AlternateSetting(), hardware::kBulkAlternateSetting);
  // The bulk handle has to go first, because both names lead to the same channel and it takes one
  // owner at a time.
  CloseHandle(bulk);
  HANDLE plain = OpenChannel(0, 2);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  EXPECT_EQ(TheSimulatedBus().Camera(port)->AlternateSetting(), 0);
  CloseHandle(plain);
}

using ChannelOwnershipTest = DriverTest;

// Covers the whole ownership cycle: while the first handle lives both names are refused, and its
// close makes the channel available again.
TEST_F(ChannelOwnershipTest, SecondCreateFailsUntilTheFirstCloses) {
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  HANDLE first = OpenChannel(0, 2);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  for (const char* rest : {"\\Channel2", "\\Channel2Bulk"}) {
    EXPECT_EQ(OpenPath(DevicePath(0, rest)), INVALID_HANDLE_VALUE) << rest;
    EXPECT_EQ(GetLastError(), kErrorNoSystemResources);
    EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INSUFFICIENT_RESOURCES);
  }
  // A device handle without a channel is still allowed.
  HANDLE bare = OpenPath(DevicePath(0, ""));
  EXPECT_NE(bare, INVALID_HANDLE_VALUE);
  CloseHandle(bare);
  CloseHandle(first);
  HANDLE again = OpenChannel(0, 2);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

// Races two creates for one channel. Two winners would mean the ownership check and the claim are
// not one step; none would mean the creates refused each other.
TEST_F(ChannelOwnershipTest, OfTwoSimultaneousCreatesExactlyOneBindsTheChannel) {
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  for (int round = 0; round < 20; ++round) {
    HANDLE handles[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    // Each thread writes its own array element, and the join comes before either is read, so the
    // test adds no data race of its own.
    std::thread other([&] { handles[1] = OpenChannel(0, 2); });
    handles[0] = OpenChannel(0, 2);
    other.join();
    const int opened = (handles[0] != INVALID_HANDLE_VALUE) + (handles[1] != INVALID_HANDLE_VALUE);
    ASSERT_EQ(opened, 1) << "round " << round;
    // The winner's handle must be closed, or the channel would still be owned and the next round
    // would count no opens.
    for (HANDLE h : handles) {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
}

// The bare handle is opened on a camera whose channel was in use a moment ago, so the refusal
// shows that no binding of the earlier owner carries over to a new handle.
TEST_F(ChannelOwnershipTest, AfterCloseAHandleWithoutChannelCannotReadOrWrite) {
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  HANDLE channel = OpenChannel(0, 2);
  ASSERT_NE(channel, INVALID_HANDLE_VALUE);
  CloseHandle(channel);
  HANDLE bare = OpenPath(DevicePath(0, ""));
  ASSERT_NE(bare, INVALID_HANDLE_VALUE);
  uint8_t buffer[1024];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(bare, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_HANDLE);
  CloseHandle(bare);
}

using CaptureCommandTest = DriverTest;

// Checks the exact bytes on the wire, so a changed field order or byte order in the driver fails
// here.
TEST_F(CaptureCommandTest, CaptureBecomesVendorRequest0x10WithBigEndianFields) {
  ASSERT_GT(kernel::PlugCamera("sim:S1"), 0);
  HANDLE file = OpenChannel(0, 1);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Drops what the open sent, so the records below stem from the write alone.
  TheRecordingBus().ClearRecords();
  TransportCommand command = CaptureCommand(8, 1, 331, 242, 0);
  // The high and low bytes differ, so swapped halves cannot pass unnoticed.
  command.Shutter = 0x1234;
  command.Gain = 0x56;
  command.CameraByte13 = 0x9A;
  command.CameraByte14 = 0xBC;
  DWORD written = 0;
  ASSERT_TRUE(WriteCommand(file, command, &written));
  EXPECT_EQ(written, sizeof(TransportCommand));

  const auto setups = TheRecordingBus().Controls(0x10);
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].setup.requestType, 0x41);  // vendor, host to device, to an interface
  EXPECT_EQ(setups[0].setup.value, 0);
  EXPECT_EQ(setups[0].setup.index, 0);
  const std::vector<uint8_t> expected = {0x00, 0x00, 0x12, 0x34, 0x56, 0x00, 0x08, 0x00,
                                         0x01, 0x01, 0x4B, 0x00, 0xF2, 0x00, 0x9A, 0xBC};
  EXPECT_EQ(setups[0].data, expected);
  CloseHandle(file);
}

// The same write path as a capture, but the opcode turns it into a mode request with value 2 and
// no capture data.
TEST_F(CaptureCommandTest, KeyResetBecomesCameraMode2) {
  const int port = kernel::PlugCamera("sim:L1");
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  auto camera = TheSimulatedBus().Camera(port);
  // The key is released again before the reset, so what the reset clears is the latched press and
  // not a key still held down.
  camera->PressKey();
  camera->ReleaseKey();
  ASSERT_TRUE(camera->KeyLatched());
  // Opening the channel wakes the camera with a mode request of its own, which would spoil the
  // count of one below.
  TheRecordingBus().ClearRecords();
  TransportCommand reset{};
  reset.Opcode = kTransportOpcodeKeyReset;
  DWORD written = 1;
  ASSERT_TRUE(WriteCommand(file, reset, &written));
  // A key reset succeeds but reports no bytes written, unlike a capture, which reports the whole
  // command. The variable starts at 1 to make the 0 meaningful.
  EXPECT_EQ(written, 0u);
  const auto modes = TheRecordingBus().Controls(0x11);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].setup.value, 2);
  EXPECT_FALSE(camera->KeyLatched());
  CloseHandle(file);
}

// The record is cleared after the open, so an empty list proves that the refusal came before any
// control request was sent.
TEST_F(CaptureCommandTest, ShortWriteIsRefusedWithoutReachingTheCamera) {
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  TheRecordingBus().ClearRecords();
  uint8_t shortCommand[11] = {};
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(file, shortCommand, sizeof(shortCommand), &written, nullptr));
  EXPECT_EQ(kernel::LastDeviceStatus(), STATUS_INVALID_PARAMETER);
  EXPECT_TRUE(TheRecordingBus().Controls().empty());
  CloseHandle(file);
}

using ReadTest = DriverTest;

// The driver divides the length by the packet size and drops the remainder: a buffer of 32 packets
// and 5 bytes gets 32 packets, and the last 5 bytes must keep their fill.
TEST_F(ReadTest, ReadTransfersWholePacketsAndLeavesTheRemainderUntouched) {
  const int port = kernel::PlugCamera("sim:L1");
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const uint16_t packet = Query(file).Shutter;
  ASSERT_EQ(packet, PacketSizeOf(port));
  TransportCommand capture = CaptureCommand(7, 1, 660, 482, 8);
  ASSERT_TRUE(WriteCommand(file, capture));

  const uint32_t length = 32u * packet + 5;
  std::vector<uint8_t> buffer(length, 0xA5);
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer.data(), length, &read, nullptr));
  EXPECT_EQ(read, 32u * packet);
  for (uint32_t i = 32u * packet; i < length; ++i) EXPECT_EQ(buffer[i], 0xA5) << i;
  // The whole packets carry picture, not the fill.
  EXPECT_LT(std::count(buffer.begin(), buffer.begin() + 32 * packet, 0xA5), 32 * packet / 2);
  CloseHandle(file);
}

// Eight bytes divided by the packet size give 0 packets, which the driver completes as a success
// with no bytes. The zero-length read takes the same way out.
TEST_F(ReadTest, ReadShorterThanAPacketAsksTheCameraForNothing) {
  ASSERT_GT(kernel::PlugCamera("sim:L1"), 0);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  uint8_t buffer[8];
  DWORD read = 1;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(ReadFile(file, buffer, 0, &read, nullptr));
  CloseHandle(file);
}

// The capture window a model is given and the picture it should yield, one byte per pixel.
// statusOffset is how far behind the picture's last byte the key state lies, counted from 0.
struct FrameCase {
  const char* camera;
  int channel;
  uint16_t startColumn, startLine, end1, end2;
  uint8_t modeByte;
  uint32_t frameWidth, frameHeight;
  uint32_t statusOffset;
};

class FrameTest : public DriverTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  // One frame as the transport reads it; the bytes behind the picture included.
  std::vector<uint8_t> CaptureFrame(HANDLE file, uint16_t packet, uint32_t* delivered) {
    // Checks here are EXPECT because the function returns a value, and an ASSERT can be used only
    // in a function returning void.
    const FrameCase& c = GetParam();
    const uint32_t picture = c.frameWidth * c.frameHeight;
    // Room for the picture and 16 more bytes, rounded up to whole packets because the driver moves
    // nothing smaller. With 1000-byte packets, 660 x 482 + 16 = 318136 becomes 319000.
    const uint32_t total = (picture + 16 + packet - 1) / packet * packet;
    std::vector<uint8_t> frame(total, 0);
    TransportCommand capture =
        CaptureCommand(c.startColumn, c.startLine, c.end1, c.end2, c.modeByte);
    EXPECT_TRUE(WriteCommand(file, capture));
    EXPECT_TRUE(ReadInChunks(file, frame.data(), total, packet, delivered));
    return frame;
  }
};

// Captures twice on one handle, with a key press before the first frame and a key reset between
// them, so the status byte is seen both set and cleared.
TEST_P(FrameTest, FrameArrivesWholeWithTheKeyStateBehindIt) {
  const FrameCase& c = GetParam();
  const int port = kernel::PlugCamera(c.camera);
  auto camera = TheSimulatedBus().Camera(port);
  HANDLE file = OpenChannel(0, c.channel);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const uint16_t packet = Query(file).Shutter;
  const uint32_t picture = c.frameWidth * c.frameHeight;

  // The press is over before the capture starts, so the frame can show it only because the camera
  // latches it.
  camera->PressKey();
  camera->ReleaseKey();
  uint32_t delivered = 0;
  std::vector<uint8_t> frame = CaptureFrame(file, packet, &delivered);
  // Nothing may stay behind in the camera, or the second frame would begin with the tail of the
  // first.
  EXPECT_EQ(camera->PendingBytes(), 0u);
  // Makes sure the status byte was really delivered; the buffer starts zeroed, so a short read
  // would look like a released key.
  EXPECT_GE(delivered, picture + c.statusOffset + 1);
  EXPECT_NE(frame[picture + c.statusOffset], 0) << "key pressed";

  TransportCommand reset{};
  reset.Opcode = kTransportOpcodeKeyReset;
  ASSERT_TRUE(WriteCommand(file, reset));
  frame = CaptureFrame(file, packet, &delivered);
  EXPECT_EQ(frame[picture + c.statusOffset], 0) << "key cleared";
  EXPECT_EQ(camera->FramesCaptured(), 2u);
  CloseHandle(file);
}

// The picture is not always as wide as the window's end column: 331 goes with 325 and 332 with
// 326. For sim:L1 the picture has 318120 bytes, so its key state is at index 318123.
INSTANTIATE_TEST_SUITE_P(Models, FrameTest,
                         ::testing::Values(FrameCase{"sim:S1", 1, 8, 1, 331, 242, 0, 325, 242, 0},
                                           FrameCase{"sim:L1", 2, 7, 1, 660, 482, 8, 660, 482, 3},
                                           FrameCase{"sim:S2", 3, 7, 1, 332, 242, 8, 326, 242, 2}));

TEST_F(ReadTest, RealtimeFrameTakesTheBusFramesItsPacketsNeedAndArrivesWhole) {
  const int port = kernel::PlugCamera("sim:L1");
  auto camera = TheSimulatedBus().Camera(port);
  HANDLE file = OpenChannel(0, 2);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const uint16_t packet = Query(file).Shutter;
  // Set after the open and the query, so only the capture and its reads run at real speed.
  TheSimulatedBus().SetPace(hardware::BusPace::kRealtime);
  const uint32_t picture = 660u * 482u;
  const uint32_t total = (picture + packet - 1) / packet * packet;
  std::vector<uint8_t> frame(total);
  TransportCommand capture = CaptureCommand(7, 1, 660, 482, 8);
  ASSERT_TRUE(WriteCommand(file, capture));
  const uint64_t before = TheSimulatedBus().FrameNumber();
  uint32_t delivered = 0;
  ASSERT_TRUE(ReadInChunks(file, frame.data(), total, packet, &delivered));
  const uint64_t elapsed = TheSimulatedBus().FrameNumber() - before;
  // A bus frame carries at most one packet of the pipe, so fewer elapsed frames than packets would
  // mean the pace was not kept. With 1000-byte packets, 319 packets need at least 319 frames.
  EXPECT_GE(elapsed, total / packet);
  EXPECT_GE(delivered, picture);
  CloseHandle(file);
}

}  // namespace
}  // namespace lumo::test
