// Opening: the channel scan, the settings, the packet-size query, and the requests that read or
// set transport state.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/faults.h"
#include "transport/tests/transport_fixture.h"

namespace lumo::transport::test {
namespace {

// Opens a Transport against the fake driver and checks which channels it tries, which profile
// fills the caller's record and what state the requests report afterwards. Each test first sets up
// registry values and the channels the driver offers, then calls Open, since both are consulted
// during that call. The driver instance and the registry key are shared, so tests that loop over
// cases reset the driver, and where needed the key, between rounds. The expected scan order is 2,
// 4, 5, 3, 0, 1 on one device before the next; profiles 5 and 3 name the same channel, so the
// earlier one wins unless fQ is 0.
std::vector<std::string> ScanOfDevice(int device, bool withFakeQvga) {
  std::vector<std::string> paths;
  for (int profile : {2, 4, 5, 3, 0, 1}) {
    if (profile == 5 && !withFakeQvga) continue;
    paths.push_back(ChannelOf(profile, device));
  }
  return paths;
}

// Cuts the hardware report at its first line break. A report without one would come back whole,
// because substr then gets npos as its length.
std::string DeviceLine(Transport& transport) {
  char text[512];
  EXPECT_EQ(transport.HardwareInformation(text, sizeof text), 1);
  const std::string report(text);
  return report.substr(0, report.find("\r\n"));
}

using OpenTest = TransportTest;

// No channel is added, so every attempt fails and the scan runs to its end: 10 devices times 6
// profiles are 60 attempts, or 50 without profile 5.
TEST_F(OpenTest, ScanTriesEveryProfileOnEveryDeviceInOrder) {
  // The round without fQ has to come first: the 0 written in the second round stays in the
  // registry until TearDown.
  for (const bool withFakeQvga : {true, false}) {
    SCOPED_TRACE(withFakeQvga ? "fQ 1" : "fQ 0");
    driver().Reset();
    if (!withFakeQvga) SetUsb("fQ", 0);
    // Cleared so that the values checked below can only come from this round's Open.
    std::memset(&record_, 0, sizeof record_);
    EXPECT_EQ(transport_.Open(&record_), 0);

    std::vector<std::string> expected;
    for (int device = 0; device < 10; ++device) {
      for (const std::string& path : ScanOfDevice(device, withFakeQvga)) expected.push_back(path);
    }
    EXPECT_EQ(driver().OpenAttempts(), expected);
    // The record holds the last profile tried.
    EXPECT_EQ(record_.RowCount, 7);
    EXPECT_EQ(record_.ShutterMax, 675);
    EXPECT_EQ(record_.CfaType, 768);
    EXPECT_EQ(DeviceLine(transport_), "Device: ");
  }
}

TEST_F(OpenTest, ScanChoosesTheProfileOfTheAttachedCamera) {
  struct Case {
    const char* camera;  // the channel the attached camera offers
    DWORD fQ;            // 2: not set
    // Failed attempts before the match. For Channel2 on device 0 these are profiles 2 and 4,
    // whether 5 or 3 comes next.
    int attemptsBeforeIt;
    uint16_t rows;
    int32_t firstWidth;
  };
  const Case cases[] = {
      {"LUMODRV0\\Channel2", 2, 2, 5, 420},   // an L1 on 0 gets the fake-QVGA profile 5
      {"LUMODRV0\\Channel2", 0, 2, 10, 660},  // without it, profile 3
      {"LUMODRV0\\Channel2", 1, 2, 5, 420},
      {"LUMODRV1\\Channel1", 2, 6, 5, 325},  // an S1 on 1: all six profiles failed on 0 first
      {"LUMODRV0\\Channel3", 2, 1, 5, 326},  // an S2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.camera) + " fQ " + std::to_string(c.fQ));
    driver().Reset();
    // An fQ of 2 means the value is absent, so what an earlier case stored has to go.
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
    if (c.fQ != 2) SetUsb("fQ", c.fQ);
    driver().AddChannel(c.camera);
    ASSERT_EQ(transport_.Open(&record_), 1);
    const std::vector<std::string> attempts = driver().OpenAttempts();
    // The exact count also shows that the scan ends at the first channel that opens.
    ASSERT_EQ(attempts.size(), static_cast<size_t>(c.attemptsBeforeIt + 1));
    EXPECT_EQ(attempts.back(), c.camera);
    EXPECT_EQ(record_.RowCount, c.rows);
    EXPECT_EQ(record_.Rows[0].FrameWidth, c.firstWidth);
    EXPECT_EQ(DeviceLine(transport_), std::string("Device: \\\\.\\") + c.camera);
    transport_.Close();
  }
}

// Profile 4 is tried on devices 0 to 3 and opens on the last of them. Channel2 on device 0 would
// suit profiles 3 and 5, yet it never appears among the attempts.
TEST_F(OpenTest, WithoutScanOnlyTheSelectedProfileIsTried) {
  SetUsb("auto scan", 0);
  SetUsb("selected device number", 4);
  driver().AddChannel("LUMODRV3\\Channel3");
  driver().AddChannel("LUMODRV0\\Channel2");  // another camera the selection does not fit
  ASSERT_EQ(transport_.Open(&record_), 1);
  EXPECT_EQ(driver().OpenAttempts(),
            (std::vector<std::string>{"LUMODRV0\\Channel3", "LUMODRV1\\Channel3",
                                      "LUMODRV2\\Channel3", "LUMODRV3\\Channel3"}));
  EXPECT_EQ(record_.CfaType, 512);
  EXPECT_EQ(record_.GainMax, 2000);
}

TEST_F(OpenTest, SelectionOutsideTheProfilesOpensNothing) {
  SetUsb("auto scan", 0);
  // The profiles run from 0 to 5, so 6 is the first index past them.
  SetUsb("selected device number", 6);
  driver().AddChannel("LUMODRV0\\Channel2");
  EXPECT_EQ(transport_.Open(&record_), 0);
  EXPECT_TRUE(driver().OpenAttempts().empty());
  EXPECT_EQ(record_.RecordSize, 0) << "nothing may be loaded from such a selection";
}

TEST_F(OpenTest, SettingsOfAnotherTypeKeepTheirDefaults) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const char text[] = "0";  // as text, "auto scan" 0 would stop the scan
  RegSetValueExA(key, "auto scan", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  // Two bytes of binary data instead of a DWORD. Taken as 0, it would skip profile 5 and give the
  // 10 rows of profile 3.
  const uint16_t shortValue = 0;
  RegSetValueExA(key, "fQ", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&shortValue),
                 sizeof shortValue);
  RegCloseKey(key);
  driver().AddChannel("LUMODRV0\\Channel2");
  ASSERT_EQ(transport_.Open(&record_), 1);
  EXPECT_EQ(record_.RowCount, 5) << "scan with the fake-QVGA profile, as by default";
}

TEST_F(OpenTest, SettingsAreNeverWritten) {
  driver().AddChannel("LUMODRV0\\Channel2");
  ASSERT_EQ(transport_.Open(&record_), 1);
  transport_.Close();
  HKEY key = nullptr;
  // SetUp deleted the key, so it could exist here only if Open or Close had created it.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kUsbKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(OpenTest, PacketSizeQueryDecidesTheReads) {
  struct Case {
    uint16_t packetSize;
    uint8_t wholeFrame;
    std::vector<uint32_t> reads;
  };
  // Profile 3, row 0: 660 x 482 = 318120 bytes, in 311 packets of either size.
  std::vector<uint32_t> chunksOf1023(9, 32 * 1023);
  // Nine reads of 32 packets cover 288 of the 311, which leaves 23 for the last read: 23 * 1023 =
  // 23529 bytes.
  chunksOf1023.push_back(311 * 1023 - 9 * 32 * 1023);
  std::vector<uint32_t> chunksOf1024(9, 32 * 1024);
  chunksOf1024.push_back(311 * 1024 - 9 * 32 * 1024);
  const Case cases[] = {
      {1023, 0, chunksOf1023},
      {1024, 0, chunksOf1024},
      // The whole image and the rest of its last packet at once: the driver fills whole packets
      // only, so a read of the image alone would lose its tail.
      {1023, 1, {311 * 1023}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.packetSize) + (c.wholeFrame ? " whole" : ""));
    driver().Reset();
    driver().SetPacketSize(c.packetSize, c.wholeFrame);
    // Reading in the caller's thread keeps the recorded reads to those of the single Capture
    // below; a reader would add frames read ahead.
    OpenProfile(3, false);
    const std::vector<TransportCommand> writes = driver().Writes();
    ASSERT_EQ(writes.size(), 1u);
    TransportCommand query{};
    query.Opcode = kTransportOpcodeQuery;
    EXPECT_EQ(std::memcmp(&writes[0], &query, sizeof query), 0) << "all other bytes 0";

    Capture(Row(0));
    EXPECT_EQ(driver().ReadSizes(), c.reads);
    transport_.Close();
  }
}

// The channel itself opens, but a packet size of 0 makes Open fail and close it again, and a later
// capture returns 0.
TEST_F(OpenTest, ChannelWithoutPacketSizeIsNotKeptOpen) {
  driver().SetPacketSize(0);
  driver().AddChannel("LUMODRV0\\Channel2");
  EXPECT_EQ(transport_.Open(&record_), 0);
  EXPECT_FALSE(driver().ChannelOpen());
  CSVideoFormat format = Row(0);
  EXPECT_EQ(Capture(format), 0);
}

TEST_F(OpenTest, OpenAgainKeepsTheChannelAndItsProfile) {
  driver().AddChannel("LUMODRV0\\Channel2");
  ASSERT_EQ(transport_.Open(&record_), 1);  // scanned: profile 5
  DeviceProfile again{};
  ASSERT_EQ(transport_.Open(&again), 1);
  // The three attempts are those of the first scan, for profiles 2, 4 and 5. The second Open only
  // repeats the packet-size query and fills the new record.
  EXPECT_EQ(driver().OpenAttempts().size(), 3u) << "no second open";
  const std::vector<TransportCommand> writes = driver().Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].Opcode, kTransportOpcodeQuery);
  EXPECT_EQ(std::memcmp(&again, &record_, sizeof again), 0);
}

TEST_F(OpenTest, MultiThreadModeNeedsPermissionOneAndTransMode) {
  struct Case {
    int32_t permission;
    DWORD transMode;  // 2: not set
    int32_t mode;
  };
  // Mode 1 needs a permission of exactly 1 and a TransMode of 1 or none at all; 2 and 3 don't
  // count as on.
  const Case cases[] = {{1, 2, 1}, {1, 1, 1}, {1, 0, 0}, {2, 1, 0}, {0, 1, 0}, {1, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.permission) + "/" + std::to_string(c.transMode));
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
    if (c.transMode != 2) SetUsb("TransMode", c.transMode);
    driver().Reset();
    driver().AddChannel("LUMODRV0\\Channel2");
    EXPECT_EQ(Request(kSetMultiThreadPermission, c.permission), 1);
    ASSERT_EQ(transport_.Open(&record_), 1);
    EXPECT_EQ(Query(kGetMultiThreadMode), c.mode);
    transport_.Close();
    EXPECT_EQ(Query(kGetMultiThreadMode), 0);
  }
}

TEST_F(OpenTest, WithoutFrameBufferTheTransportWorksInTheCallersThread) {
  driver().AddChannel("LUMODRV0\\Channel2");
  lumo::base::FailNextAllocations(1);
  ASSERT_EQ(transport_.Open(&record_), 1);
  // Takes back a failure that Open may not have used up, so it can't hit a later allocation.
  lumo::base::FailNextAllocations(0);
  EXPECT_EQ(Query(kGetMultiThreadMode), 0);
  driver().SetImageRule(CameraOf(5));
  // The first request already returns a frame, whereas with the reader it would return 0.
  EXPECT_EQ(Capture(Row(0)), 1);
}

TEST_F(OpenTest, HardwareReportShowsTheOpenState) {
  SetUsb("key disable", 0);
  driver().SetPacketSize(1023);
  driver().AddChannel("LUMODRV0\\Channel2");
  ASSERT_EQ(transport_.Open(&record_), 1);
  char text[512];
  ASSERT_EQ(transport_.HardwareInformation(text, sizeof text), 1);
  EXPECT_STREQ(text,
               "Device: \\\\.\\LUMODRV0\\Channel2\r\nPacket size: 1023 bytes\r\n"
               "Multi thread: Yes\r\nKey reset: enable\r\nMMX: Present");
}

// Open is not called here: these requests work on a closed transport. DisplayName returns the
// length in bytes without the terminator, 20 for the English name.
TEST_F(OpenTest, RequestsSetAndGetTheirItems) {
  EXPECT_EQ(Request(kSetLanguageFlag, 1), 1);
  EXPECT_EQ(Query(kGetLanguageFlag), 1);
  char name[64];
  EXPECT_EQ(transport_.DisplayName(name), 26);
  EXPECT_STREQ(name,
               "\x83\x86\x83\x6A\x83\x6F\x81\x5B\x83\x54\x83\x8B\x20\x83\x56\x83\x8A\x83\x41\x83"
               "\x8B\x20\x83\x6F\x83\x58");
  EXPECT_EQ(Request(kSetLanguageFlag, 0), 1);
  EXPECT_EQ(Query(kGetLanguageFlag), 0);
  EXPECT_EQ(transport_.DisplayName(name), 20);
  EXPECT_STREQ(name, "Universal Serial Bus");

  EXPECT_EQ(Request(kSetControllerFlag, 1), 1);
  EXPECT_EQ(Request(kSetParentWindow, 0x1234), 1);

  char line[kTimingLineSize];
  // Filled so that the empty string can only come from a terminator the request wrote.
  std::memset(line, 'x', sizeof line);
  EXPECT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_STREQ(line, "") << "no timing line yet";
}

TEST_F(OpenTest, UnknownRequestsLeaveTheirDataAlone) {
  for (int32_t request : {0, 5, 15, 18, 0x8000, 0x8002, 0xF000, 0xF003, -1}) {
    // A pattern instead of 0, so that even a zero written by a refused request would show.
    int32_t data = 0x5A5A5A5A;
    EXPECT_EQ(transport_.SystemInformation(request, &data), 0) << request;
    EXPECT_EQ(data, 0x5A5A5A5A) << request;
  }
  // A known request is refused as well when there is nowhere to put its answer.
  EXPECT_EQ(transport_.SystemInformation(kGetMultiThreadMode, nullptr), 0);
}

}  // namespace
}  // namespace lumo::transport::test
