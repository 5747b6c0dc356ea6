// A whole 660 x 482 frame of the L1 read through the driver channel as the transport reads it,
// with the bus paced in real time: the time a frame takes against the time its isochronous
// packets need at one per millisecond.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/channel_frames.h"

namespace {

void BM_RealtimeFullFrame(benchmark::State& state) {
  const uint32_t packets = lumo::bench::ReadChannelFrames(state, "\\\\.\\LUMODRV0\\Channel2");
  const double busLimitSeconds = packets / 1000.0;
  state.counters["packets"] = packets;
  state.counters["bus_limit_ms"] = packets;
  state.counters["time_over_bus_limit"] =
      benchmark::Counter(busLimitSeconds * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RealtimeFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("LUMO_USB", "sim:L1", 1);
  setenv("LUMO_USB_PACE", "realtime", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
