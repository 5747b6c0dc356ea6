// The world of the driver tests: one simulated bus behind a recording bus, the kernel booted on
// it with lumodrv.sys, and the user-mode calls a transport makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/transport_command.h"
#include "driver/tests/recording_bus.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/kernel/kernel_test_api.h"

namespace lumo::test {

hardware::SimulatedBus& TheSimulatedBus();
RecordingBus& TheRecordingBus();

// Every test starts with an empty bus at full bandwidth and fast pace.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// "\\.\LUMODRV<device><rest>"
std::string DevicePath(int device, const std::string& rest);
HANDLE OpenPath(const std::string& path);
HANDLE OpenChannel(int device, int channel);

bool WriteCommand(HANDLE file, TransportCommand& command, DWORD* written = nullptr);
TransportCommand Query(HANDLE file);
TransportCommand CaptureCommand(uint16_t startColumn, uint16_t startLine, uint16_t end1,
                                uint16_t end2, uint8_t modeByte);
// Reads `bytes` as the transport does, in chunks of 32 packets of the channel; false when a read
// fails. `*delivered` adds up what the reads reported.
bool ReadInChunks(HANDLE file, uint8_t* destination, uint32_t bytes, uint16_t packetSize,
                  uint32_t* delivered);

}  // namespace lumo::test
