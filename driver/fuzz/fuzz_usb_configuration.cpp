// A camera whose descriptors and answers come from the input, driven as the transport drives
// one: plugged and started, a channel opened (which selects the configuration from the
// descriptor), queried, given a capture command, read from, closed and unplugged. Whatever the
// device says, the driver and the bus driver below it must neither crash nor hang, and once the
// device is gone no pool block of either may be left.
//
// Input: a flags byte (bit 0 stops and restarts the device while the channel is open, bit 1
// tries the bulk channel names first), the device descriptor's length (u8) and bytes, the
// configuration descriptor's length (u16) and bytes, a 15-byte capture command, the number of
// reads (u8) and each read's size (u16); the rest is the device's script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/transport_command.h"
#include "driver/fuzz/scripted_bus.h"
#include "hardware/usb_descriptors.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/kernel/pool.h"
#include "tests/support/fuzz_input.h"

namespace {

using lumo::driver::fuzz::DeviceAnswers;
using lumo::driver::fuzz::ScriptedBus;
using lumo::fuzz::FuzzInput;

constexpr uint8_t kRestartWhileOpen = 0x01;
constexpr uint8_t kBulkFirst = 0x02;
constexpr size_t kMostConfigurationBytes = 1024;
constexpr int kMostReads = 8;

ScriptedBus& Bus() {
  static auto* bus = new ScriptedBus;
  return *bus;
}

std::vector<uint8_t> Bytes(FuzzInput& in, size_t count) {
  std::vector<uint8_t> bytes(count);
  in.Take(bytes.data(), bytes.size());
  return bytes;
}

// The channel names the driver may have given the camera, as a transport tries them.
HANDLE OpenAnyChannel(bool bulkFirst) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool bulk = (pass == 0) == bulkFirst;
    for (char digit = '0'; digit <= '3'; ++digit) {
      const std::string path =
          std::string("\\\\.\\LUMODRV0\\Channel") + digit + (bulk ? "Bulk" : "");
      HANDLE file =
          CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) return file;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// The descriptor set the host controller may read back: a set it accepts must build again
// into bytes that read back the same.
void CheckLayoutRoundTrip(const std::vector<uint8_t>& bytes) {
  const auto layout = lumo::hardware::usb::ParseConfigurationDescriptor(bytes.data(), bytes.size());
  if (!layout) return;
  const std::vector<uint8_t> built = lumo::hardware::usb::BuildConfigurationDescriptor(*layout);
  const auto again = lumo::hardware::usb::ParseConfigurationDescriptor(built.data(), built.size());
  if (!again || lumo::hardware::usb::BuildConfigurationDescriptor(*again) != built) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::kernel::UseBusForTesting(&Bus());
  if (!lumo::kernel::BootKernel()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  DeviceAnswers answers;
  answers.deviceDescriptor = Bytes(in, in.Byte());
  answers.configurationDescriptor = Bytes(in, in.Next<uint16_t>() % (kMostConfigurationBytes + 1));
  TransportCommand capture;
  in.Take(&capture, sizeof capture);
  const int reads = in.Byte() % (kMostReads + 1);
  std::vector<uint16_t> readSizes;
  for (int i = 0; i < reads; ++i) readSizes.push_back(in.Next<uint16_t>());
  CheckLayoutRoundTrip(answers.configurationDescriptor);

  Bus().Load(std::move(answers), &in);
  const int port = lumo::kernel::PlugCamera("scripted");
  HANDLE channel = OpenAnyChannel((flags & kBulkFirst) != 0);
  if (channel != INVALID_HANDLE_VALUE) {
    TransportCommand query{};
    query.Opcode = kTransportOpcodeQuery;
    DWORD written = 0;
    WriteFile(channel, &query, sizeof query, &written, nullptr);
    if ((flags & kRestartWhileOpen) != 0) {
      lumo::kernel::StopCamera(port);
      lumo::kernel::StartCamera(port);
    }
    WriteFile(channel, &capture, sizeof capture, &written, nullptr);
    for (uint16_t readSize : readSizes) {
      // Exactly the room asked for, so the sanitizer sees a transfer that overruns it.
      std::vector<uint8_t> buffer(readSize);
      DWORD read = 0;
      ReadFile(channel, buffer.data(), readSize, &read, nullptr);
      if (read > readSize) std::abort();
    }
    CloseHandle(channel);
  }
  lumo::kernel::UnplugCamera(port);
  if (lumo::kernel::PoolBlocksInUse(PoolTag("Wdm ")) != 0 ||
      lumo::kernel::PoolBlocksInUse(PoolTag("USBD")) != 0) {
    std::abort();
  }
  return 0;
}
