/*
 * Checks the simulated cameras from the host's side: the size and content of frames, how they
 * split into packets, and how requests change the camera's state. Each test builds its own
 * harness, so no camera state passes from one test to another. The usual path is Open, SetupFor,
 * then a capture whose byte count is compared with width times height plus the model's status
 * bytes. Tests that need a half-read frame or a refused request talk to the bus or to Control
 * directly.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "hardware/frame_renderer.h"
#include "hardware/tests/camera_harness.h"
#include "hardware/tests/host_decoding.h"
#include "hardware/usb_descriptors.h"

namespace lumo::hardware {
namespace {

using test::CameraHarness;
using test::Row;

// The frame width includes the right margin: kS1Full has 325 columns, of which 324 are picture and
// one is margin. The start values are window coordinates on the sensor, not offsets into the
// frame.
constexpr Row kL1Full{7, 1, 660, 482, 16, false};
constexpr Row kL1Half{5, 1, 332, 242, 8, true};
constexpr Row kL1Quarter{1, 1, 168, 122, 4, true};
constexpr Row kL1Crop{167, 121, 340, 242, 16, false};
constexpr Row kS1Full{8, 1, 325, 242, 1, false};
constexpr Row kS1Crop{86, 61, 165, 122, 1, false};
constexpr Row kS2Full{7, 1, 326, 242, 2, false};
constexpr Row kS2Crop{87, 61, 166, 122, 2, false};

// One run of FrameTest. The name picks the simulated model, and the row has to be one that suits
// that model, since SetupFor encodes it with the model's own register mappings.
struct FrameCase {
  const char* name;
  Row row;
  uint8_t alternate;
  uint16_t shutter;
  uint16_t gain;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. The braces around alternate turn the uint8_t into an int, which would otherwise print
// as a character.
void PrintTo(const FrameCase& c, std::ostream* out) {
  *out << c.name << " " << c.row.frameWidth << "x" << c.row.frameHeight << " alternate "
       << int{c.alternate};
}

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, OneSetupGivesExactlyOneFrameAndItsStatus) {
  const FrameCase& c = GetParam();
  CameraHarness harness(c.name);
  harness.Open(c.alternate);
  const CameraModel& model = harness.camera().Model();
  // Widened to size_t before multiplying; the status bytes start at this offset, right after the
  // last image line.
  const size_t image = size_t{c.row.frameWidth} * c.row.frameHeight;

  const std::vector<uint8_t> frame =
      harness.CaptureFrame(harness.SetupFor(c.row, c.shutter, c.gain));
  // Fatal on a mismatch, because the lines below index into the frame on the strength of this
  // size.
  ASSERT_EQ(frame.size(), image + model.statusLength);
  EXPECT_EQ(frame[image + model.keyOffset], 0) << "key not pressed";
  EXPECT_EQ(harness.camera().FramesCaptured(), 1u);

  // The optical black lies where the host samples its black column, and the picture is brighter.
  const test::Geometry g = test::DefaultGeometry(c.row);
  // BlackLevel8 returns eight times the mean, hence the division by 8.0; the mean may differ from
  // the renderer's level by one at most.
  const int blk8 = test::BlackLevel8(frame, c.row, g);
  EXPECT_NEAR(blk8 / 8.0, FrameRenderer::kBlackLevel, 1.0);
  EXPECT_GT(test::Brightness(frame, c.row, g), 30);

  // Then nothing until the next setup.
  EXPECT_TRUE(harness.ReadUntilQuiet().empty());
  // A second setup on the same open camera has to give a full frame again, which shows that
  // draining the first one left the camera ready.
  const std::vector<uint8_t> again =
      harness.CaptureFrame(harness.SetupFor(c.row, c.shutter, c.gain));
  EXPECT_EQ(again.size(), frame.size());
}

// The alternates are spread over 0, 1 and 2, so both isochronous packet sizes and the bulk path
// carry frames, with full, binned and cropped rows among them.
INSTANTIATE_TEST_SUITE_P(Models, FrameTest,
                         ::testing::Values(FrameCase{"sim:L1", kL1Full, 0, 240, 2000},
                                           FrameCase{"sim:L1", kL1Half, 1, 240, 2000},
                                           FrameCase{"sim:L1r104", kL1Quarter, 0, 240, 2000},
                                           FrameCase{"sim:L1", kL1Crop, 2, 240, 2000},
                                           FrameCase{"sim:S1", kS1Full, 0, 300, 600},
                                           FrameCase{"sim:S1", kS1Crop, 1, 300, 600},
                                           FrameCase{"sim:S2", kS2Full, 0, 300, 1000},
                                           FrameCase{"sim:S2r106", kS2Crop, 2, 300, 1000}));

// Follows one L1 frame packet by packet. The stream is 660 * 482 + 16 = 318136 bytes, which makes
// 310 packets of 1023 bytes, one of 1006, and empty ones from then on.
TEST(FramePackets, FullPacketsAtFixedOffsetsThenAShortOneThenEmptyOnes) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  constexpr uint32_t kPacket = 1023;
  constexpr uint32_t kPackets = 32;
  const uint32_t stream = 660 * 482 + 16;
  std::vector<uint8_t> buffer(kPacket * kPackets);
  uint32_t lengths[kPackets];
  uint32_t total = 0;
  bool shortSeen = false;
  // Eleven chunks are 352 packets. The stream ends with the 311th, inside the tenth chunk, so the
  // eleventh checks a chunk made up of empty packets.
  for (int chunk = 0; chunk < 11; ++chunk) {
    ASSERT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer.data(),
                                                kPacket, kPackets, lengths),
              UsbStatus::kOk);
    for (uint32_t i = 0; i < kPackets; ++i) {
      // The subtraction cannot wrap below zero: each length is asserted to equal this minimum
      // before it is added to total.
      const uint32_t expected = std::min(kPacket, stream - total);
      ASSERT_EQ(lengths[i], expected) << "chunk " << chunk << " packet " << i;
      if (expected < kPacket) {
        if (expected > 0) {
          // A partly filled packet may turn up once; empty packets after it are not counted as
          // short.
          EXPECT_FALSE(shortSeen);
          shortSeen = true;
        }
      }
      total += lengths[i];
    }
  }
  EXPECT_TRUE(shortSeen);
  EXPECT_EQ(total, stream);
}

// The host may ask for less than the endpoint's maximum packet size. Four packets of 100 bytes
// take 400 of the 78651 bytes in the S1 frame, leaving 78251 pending.
TEST(FramePackets, AskingForSmallerPacketsThanTheEndpointIsHonoured) {
  CameraHarness harness("sim:S1");
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kS1Full, 300, 600)), UsbStatus::kOk);
  uint8_t buffer[100 * 4];
  uint32_t lengths[4];
  ASSERT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 100, 4,
                                              lengths),
            UsbStatus::kOk);
  for (uint32_t length : lengths) EXPECT_EQ(length, 100u);
  EXPECT_EQ(harness.camera().PendingBytes(), 325u * 242 + 1 - 400);
}

// Setting 2 carries data on the bulk endpoint, so an isochronous read stalls, as does a bulk read
// on an address the setting does not have. Neither may consume any of the frame.
TEST(FramePackets, WrongEndpointForTheSettingStalls) {
  CameraHarness harness("sim:L1");
  harness.Open(2);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  uint8_t buffer[1023];
  uint32_t length = 0;
  EXPECT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 1023, 1,
                                              &length),
            UsbStatus::kStall);
  EXPECT_EQ(harness.bus().BulkTransfer(harness.port(), 0x83, buffer, 64, &length),
            UsbStatus::kStall);
  EXPECT_EQ(harness.camera().PendingBytes(), 660u * 482 + 16) << "nothing was taken";
}

// Compares two ways of interrupting a frame after 896 * 8 = 7168 bytes. Clearing the endpoint halt
// leaves the remaining 71740 of 78908 bytes to be read, while a new setup discards them.
TEST(CameraState, PipeResetKeepsTheFrameButANewSetupReplacesIt) {
  CameraHarness harness("sim:S2");
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kS2Full, 300, 1000)), UsbStatus::kOk);
  uint8_t buffer[896 * 8];
  uint32_t lengths[8];
  ASSERT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 896, 8,
                                              lengths),
            UsbStatus::kOk);
  ASSERT_EQ(harness.Control(usb::kRecipientEndpoint, usb::kClearFeature, usb::kFeatureEndpointHalt,
                            kIsochronousEndpoint),
            UsbStatus::kOk);
  EXPECT_EQ(harness.ReadUntilQuiet().size(), 326u * 242 + 16 - 896 * 8);

  ASSERT_EQ(harness.Capture(harness.SetupFor(kS2Full, 300, 1000)), UsbStatus::kOk);
  ASSERT_EQ(harness.bus().IsochronousTransfer(harness.port(), kIsochronousEndpoint, buffer, 896, 8,
                                              lengths),
            UsbStatus::kOk);
  // The size is exactly that of the crop, 20268 bytes, so nothing left over from the half-read
  // full frame comes first.
  EXPECT_EQ(harness.CaptureFrame(harness.SetupFor(kS2Crop, 300, 1000)).size(), 166u * 122 + 16);
}

TEST(CameraState, StandbyRefusesCapturesAndDropsTheFrameInProgress) {
  CameraHarness harness("sim:L1");
  // The steps of Open are spelled out here because Open would also set mode 0 and so end the
  // standby under test.
  ASSERT_EQ(harness.SetConfiguration(1), UsbStatus::kOk);
  ASSERT_EQ(harness.SetInterface(0), UsbStatus::kOk);
  EXPECT_EQ(harness.camera().Mode(), CameraMode::kStandby) << "a camera wakes up in standby";
  EXPECT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kStall);
  EXPECT_TRUE(harness.ReadUntilQuiet().empty());

  ASSERT_EQ(harness.SetMode(0), UsbStatus::kOk);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  // Going to standby with an unread frame pending has to empty the pipe, not just refuse later
  // captures.
  ASSERT_EQ(harness.SetMode(1), UsbStatus::kOk);
  EXPECT_TRUE(harness.ReadUntilQuiet().empty());
  EXPECT_EQ(harness.SetMode(3), UsbStatus::kStall);
}

TEST(CameraState, DeconfiguringDropsTheFrameAndTheDataPipe) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  ASSERT_EQ(harness.Capture(harness.SetupFor(kL1Full, 240, 2000)), UsbStatus::kOk);
  // Configuration 0 is the unconfigured state in USB; the pending frame goes with it.
  ASSERT_EQ(harness.SetConfiguration(0), UsbStatus::kOk);
  EXPECT_EQ(harness.camera().PendingBytes(), 0u);
  EXPECT_EQ(harness.camera().Configuration(), 0);
  // Mode requests still reach an unconfigured camera: the driver sends standby that way.
  EXPECT_EQ(harness.SetMode(1), UsbStatus::kOk);
  EXPECT_EQ(harness.SetInterface(0), UsbStatus::kStall);
}

// Each request differs from a valid one in a single respect: one byte too short, no buffer, wrong
// interface, wrong direction, unknown request number. The camera has to stall on each and capture
// nothing.
TEST(CameraState, MalformedVendorRequestsStall) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  uint8_t bytes[16] = {};
  const uint8_t vendor = usb::kTypeVendor | usb::kRecipientInterface;
  EXPECT_EQ(harness.Control(vendor, kCaptureSetupRequest, 0, 0, bytes, 15), UsbStatus::kStall);
  EXPECT_EQ(harness.Control(vendor, kCaptureSetupRequest, 0, 0, nullptr, 16), UsbStatus::kStall);
  EXPECT_EQ(harness.Control(vendor, kCaptureSetupRequest, 0, 1, bytes, 16), UsbStatus::kStall)
      << "interface 1 does not exist";
  EXPECT_EQ(harness.Control(vendor | usb::kDirectionIn, kCameraModeRequest, 0, 0),
            UsbStatus::kStall);
  EXPECT_EQ(harness.Control(vendor, 0x12, 0, 0), UsbStatus::kStall);
  EXPECT_EQ(harness.camera().FramesCaptured(), 0u);
}

TEST(CameraState, RecordsTheLastSetupAsReceived) {
  CameraHarness harness("sim:S1");
  harness.Open(0);
  // Multi-byte fields are sent high byte first: 0x01, 0x4B at offsets 9 and 10 is 331, and 0x00,
  // 0xF2 after it is 242. The shutter value 0xBF, or 191, ends the first four bytes, and the gain
  // follows at offset 4.
  uint8_t bytes[16] = {0x00, 0x00, 0x00, 0xBF, 0x09, 0x00, 0x08, 0x00,
                       0x01, 0x01, 0x4B, 0x00, 0xF2, 0x00, 0x00, 0x00};
  ASSERT_EQ(harness.Control(usb::kTypeVendor | usb::kRecipientInterface, kCaptureSetupRequest, 0, 0,
                            bytes, 16),
            UsbStatus::kOk);
  const auto setup = harness.camera().LastCaptureSetup();
  ASSERT_TRUE(setup.has_value());
  EXPECT_EQ(setup->shutterRegister, 191);
  EXPECT_EQ(setup->gainRegister, 9);
  EXPECT_EQ(setup->startColumn, 8);
  EXPECT_EQ(setup->startLine, 1);
  EXPECT_EQ(setup->endColumnOrWidth, 331);
  EXPECT_EQ(setup->endLineOrHeight, 242);
  // 324 picture columns and the optical-black column the camera appends, on 242 lines.
  EXPECT_EQ(harness.ReadUntilQuiet().size(), 325u * 242 + 1);
}

TEST(CameraState, OversizedAndEmptyWindowsStayWithinTheSensor) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  CaptureSetup huge = harness.SetupFor(kL1Full, 240, 2000);
  // Start column, width and height are all far beyond the sensor; the camera has to cut the window
  // down to its full frame of 660 by 482.
  huge.startColumn = 0xFFFF;
  huge.endColumnOrWidth = 0xFFFF;
  huge.endLineOrHeight = 0xFFFF;
  EXPECT_EQ(harness.CaptureFrame(huge).size(), 660u * 482 + 16);
  CaptureSetup empty = harness.SetupFor(kL1Full, 240, 2000);
  empty.endColumnOrWidth = 0;
  EXPECT_EQ(harness.CaptureFrame(empty).size(), 16u) << "the status bytes alone";

  CameraHarness s1("sim:S1");
  s1.Open(0);
  CaptureSetup backwards = s1.SetupFor(kS1Full, 300, 600);
  // S1 takes end coordinates, so an end before start column 8 gives an empty window. The frame is
  // then just its one status byte.
  backwards.endColumnOrWidth = 3;  // before the start column
  EXPECT_EQ(s1.CaptureFrame(backwards).size(), 1u);
}

struct KeyCase {
  const char* name;
  Row row;
};

class KeyLatchTest : public ::testing::TestWithParam<KeyCase> {};

// The key byte reports a latch set by the press itself, not the key's present position. Pressing
// and releasing between two frames still shows, and only a key reset clears it.
TEST_P(KeyLatchTest, PressLatchesUntilKeyReset) {
  const KeyCase& c = GetParam();
  CameraHarness harness(c.name);
  harness.Open(0);
  const CameraModel& model = harness.camera().Model();
  const size_t key = size_t{c.row.frameWidth} * c.row.frameHeight + model.keyOffset;
  const CaptureSetup setup = harness.SetupFor(c.row, model.restingShutter, model.restingGain);
  // Every call captures a new frame, so each check sees the state at that moment; at() throws if
  // the frame is too short to hold the key byte.
  auto keyByte = [&] { return harness.CaptureFrame(setup).at(key); };

  EXPECT_EQ(keyByte(), 0);
  harness.camera().PressKey();
  harness.camera().ReleaseKey();
  EXPECT_EQ(keyByte(), 1);
  EXPECT_EQ(keyByte(), 1) << "the latch holds until a key reset";
  ASSERT_EQ(harness.SetMode(kKeyResetMode), UsbStatus::kOk);
  EXPECT_EQ(harness.camera().Mode(), CameraMode::kActive) << "key reset keeps the mode";
  EXPECT_EQ(keyByte(), 0);

  // The key stays down across the reset. The latch needs a fresh press, so it reads 0 until the
  // key has been released and pressed again.
  harness.camera().PressKey();
  ASSERT_EQ(harness.SetMode(kKeyResetMode), UsbStatus::kOk);
  EXPECT_EQ(keyByte(), 0) << "holding the key does not latch it again";
  harness.camera().ReleaseKey();
  harness.camera().PressKey();
  EXPECT_EQ(keyByte(), 1);
}

INSTANTIATE_TEST_SUITE_P(Models, KeyLatchTest,
                         ::testing::Values(KeyCase{"sim:L1", kL1Full}, KeyCase{"sim:S1", kS1Full},
                                           KeyCase{"sim:S2", kS2Full}));

TEST(CameraState, StatusCountsFrames) {
  CameraHarness harness("sim:L1");
  harness.Open(0);
  const size_t status = size_t{168} * 122;
  for (uint32_t i = 0; i < 3; ++i) {
    // The first status byte holds the number of frames captured before this one, so three captures
    // read 0, 1 and 2. It sits at offset 168 * 122 = 20496.
    EXPECT_EQ(harness.CaptureFrame(harness.SetupFor(kL1Quarter, 240, 2000)).at(status), i);
  }
  EXPECT_EQ(harness.camera().FramesCaptured(), 3u);
}

}  // namespace
}  // namespace lumo::hardware
