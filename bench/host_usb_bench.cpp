// CPU per frame on the host's USB stack against the simulated bus, both at fast pacing: a whole
// 660 x 482 frame of the L1 read through the driver channel as the transport reads it, once from
// a camera on the simulated bus and once from the same camera behind libusb and an emulated
// device node. The emulation's own work (umockdev's socket round trips, libusb polling the node)
// is in the host figure; a real device's kernel side is not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/channel_frames.h"
#include "hardware/tests/usb_testbed.h"
#include "platform/kernel/kernel_test_api.h"

namespace {

void ReadFrames(benchmark::State& state, const char* path) {
  lumo::bench::ReadChannelFrames(state, path);
  state.SetItemsProcessed(state.iterations());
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
