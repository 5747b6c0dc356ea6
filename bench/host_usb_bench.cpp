// CPU per frame on the host's USB stack against the simulated bus, both at fast pacing: a whole
// 660 x 482 frame of the L1 read through the driver channel as the transport reads it, once from
// a camera on the simulated bus and once from the same camera behind libusb and an emulated
// device node. The emulation's own work (umockdev's socket round trips, libusb polling the node)
// is in the host figure; a real device's kernel side is not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/transport_command.h"
#include "hardware/tests/usb_testbed.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/kernel/kernel_test_api.h"

namespace {

constexpr uint32_t kFrameBytes = 660u * 482u;
constexpr uint32_t kStatusBytes = 16;

bool Write(HANDLE channel, TransportCommand& command) {
  DWORD written = 0;
  return WriteFile(channel, &command, sizeof command, &written, nullptr) != FALSE;
}

void ReadFrames(benchmark::State& state, const char* path) {
  HANDLE channel =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (channel == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no camera channel");
    return;
  }
  TransportCommand query{};
  query.Opcode = kTransportOpcodeQuery;
  Write(channel, query);
  const uint32_t packet = query.Shutter;
  const uint32_t packets = (kFrameBytes + kStatusBytes + packet - 1) / packet;
  std::vector<uint8_t> frame(packets * packet);
  for (auto _ : state) {
    TransportCommand capture{};
    capture.Shutter = 200;
    capture.Gain = 96;
    capture.StartColumn = 7;
    capture.StartLine = 1;
    capture.EndColumn = 660;
    capture.EndLine = 482;
    capture.ModeByte = 8;
    Write(channel, capture);
    for (uint32_t at = 0; at < frame.size();) {
      const uint32_t ask =
          std::min<uint32_t>(32 * packet, static_cast<uint32_t>(frame.size()) - at);
      DWORD read = 0;
      if (!ReadFile(channel, frame.data() + at, ask, &read, nullptr)) {
        state.SkipWithError("read failed");
        break;
      }
      at += ask;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
  CloseHandle(channel);
}

// The simulated camera is device 0, the emulated one device 1.
void BM_SimulatedBusFrame(benchmark::State& state) {
  ReadFrames(state, "\\\\.\\LUMODRV0\\Channel2");
}
void BM_HostUsbFrame(benchmark::State& state) { ReadFrames(state, "\\\\.\\LUMODRV1\\Channel2"); }

BENCHMARK(BM_SimulatedBusFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HostUsbFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("LUMO_USB", "usb", 1);
  setenv("LUMO_USB_PACE", "fast", 1);
  std::string whyNot;
  lumo::hardware::test::UsbTestbed* bed = lumo::hardware::test::UsbTestbed::Get(&whyNot);
  if (bed == nullptr) {
    std::fprintf(stderr, "host_usb_bench: %s\n", whyNot.c_str());
    return 0;
  }
  lumo::kernel::BootKernel();
  lumo::kernel::PlugCamera("sim:L1");
  bed->Plug("sim:L1");
  while (lumo::kernel::KernelBus().Ports().size() < 2) lumo::kernel::WaitForPnpIdle();
  lumo::kernel::WaitForPnpIdle();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
