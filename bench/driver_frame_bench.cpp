// A whole 660 x 482 frame of the L1 read through the driver channel as the transport reads it,
// with the bus paced in real time: the time a frame takes against the time its isochronous
// packets need at one per millisecond.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "common/transport_command.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace {

constexpr uint32_t kFrameBytes = 660u * 482u;
constexpr uint32_t kStatusBytes = 16;

bool Write(HANDLE channel, TransportCommand& command) {
  DWORD written = 0;
  return WriteFile(channel, &command, sizeof command, &written, nullptr) != FALSE;
}

void BM_RealtimeFullFrame(benchmark::State& state) {
  HANDLE channel = CreateFileA("\\\\.\\LUMODRV0\\Channel2", GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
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
    if (!Write(channel, capture)) {
      state.SkipWithError("capture command failed");
      break;
    }
    for (uint32_t at = 0; at < frame.size();) {
      const uint32_t ask = std::min<uint32_t>(32 * packet, static_cast<uint32_t>(frame.size()) - at);
      DWORD read = 0;
      if (!ReadFile(channel, frame.data() + at, ask, &read, nullptr)) {
        state.SkipWithError("read failed");
        break;
      }
      at += ask;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  CloseHandle(channel);
  const double busLimitSeconds = packets / 1000.0;
  state.counters["packets"] = packets;
  state.counters["bus_limit_ms"] = packets;
  state.counters["time_over_bus_limit"] = benchmark::Counter(
      busLimitSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                     benchmark::Counter::kInvert);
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
