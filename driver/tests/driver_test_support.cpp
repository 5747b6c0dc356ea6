/*
 * Gives the driver tests one process-wide pair of buses and wraps the file calls they make on the
 * driver. The first SetUp puts the recording bus in place before it boots the kernel. Both buses
 * then live until the process ends, so gates, filter, records and plugged cameras carry over from
 * test to test unless SetUp and TearDown put them back. A test opens a channel by its path, writes
 * commands to the handle and reads image data from it in chunks.
 */
#include "driver/tests/driver_test_support.h"

#include <algorithm>

#include "platform/base/handles.h"

namespace lumo::test {

hardware::SimulatedBus& TheSimulatedBus() {
  static auto* bus = new hardware::SimulatedBus(hardware::BusPace::kFast);
  return *bus;
}

RecordingBus& TheRecordingBus() {
  // The lambda runs on the first call alone, so the kernel is handed the bus once however often a
  // test asks for it.
  static auto* bus = [] {
    auto* recording = new RecordingBus(TheSimulatedBus());
    kernel::UseBusForTesting(recording);
    return recording;
  }();
  return *bus;
}

void DriverTest::SetUp() {
  TheRecordingBus();
  ASSERT_TRUE(kernel::BootKernel());
  kernel::UnplugAllCameras();
  TheSimulatedBus().SetIsochronousBandwidth(hardware::kDefaultIsochronousBandwidth);
  TheSimulatedBus().SetPace(hardware::BusPace::kFast);
  TheRecordingBus().HoldTransfers(false);
  TheRecordingBus().HoldControlRequest(-1);
  TheRecordingBus().SetAnswerFilter(nullptr);
  // Cleared last, so that control transfers sent earlier in the set-up don't count among the
  // test's own.
  TheRecordingBus().ClearRecords();
}

void DriverTest::TearDown() {
  // The gates open before the cameras go, so a transfer still held by the test isn't left waiting
  // while its port is unplugged.
  TheRecordingBus().HoldTransfers(false);
  TheRecordingBus().HoldControlRequest(-1);
  TheRecordingBus().SetAnswerFilter(nullptr);
  kernel::UnplugAllCameras();
}

std::string DevicePath(int device, const std::string& rest) {
  return "\\\\.\\LUMODRV" + std::to_string(device) + rest;
}

HANDLE OpenPath(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

HANDLE OpenChannel(int device, int channel) {
  return OpenPath(DevicePath(device, "\\Channel" + std::to_string(channel)));
}

bool WriteCommand(HANDLE file, TransportCommand& command, DWORD* written) {
  DWORD count = 0;
  const BOOL ok = WriteFile(file, &command, sizeof(command), &count, nullptr);
  if (written != nullptr) *written = count;
  return ok != FALSE;
}

TransportCommand Query(HANDLE file) {
  // The driver puts its answer into this same object, which is why WriteCommand takes a non-const
  // reference. If the write fails, the test is marked failed but the command still comes back,
  // zero apart from its opcode.
  TransportCommand command{};
  command.Opcode = kTransportOpcodeQuery;
  EXPECT_TRUE(WriteCommand(file, command));
  return command;
}

TransportCommand CaptureCommand(uint16_t startColumn, uint16_t startLine, uint16_t end1,
                                uint16_t end2, uint8_t modeByte) {
  TransportCommand command{};
  command.Shutter = 200;
  command.Gain = 96;
  command.StartColumn = startColumn;
  command.StartLine = startLine;
  command.EndColumn = end1;
  command.EndLine = end2;
  command.Opcode = kTransportOpcodeCapture;
  command.ModeByte = modeByte;
  return command;
}

bool ReadInChunks(HANDLE file, uint8_t* destination, uint32_t bytes, uint16_t packetSize,
                  uint32_t* delivered) {
  // With packets of 512 bytes a chunk is 16384, so 40000 bytes are asked for as 16384, 16384 and
  // 7232. `packetSize` must be above zero, or `at` would never move.
  const uint32_t chunk = 32u * packetSize;
  *delivered = 0;
  for (uint32_t at = 0; at < bytes;) {
    const uint32_t ask = std::min(chunk, bytes - at);
    DWORD read = 0;
    if (!ReadFile(file, destination + at, ask, &read, nullptr)) return false;
    *delivered += read;
    // Moves on by what was asked, not by what came. A short read therefore leaves a gap in
    // `destination` and shows as `*delivered` below `bytes`.
    at += ask;
  }
  return true;
}

}  // namespace lumo::test
