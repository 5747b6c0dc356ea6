/*
 * Opens the driver channel, asks it for its packet size, then for each iteration writes one
 * capture command and drains one whole frame in chunks. The query comes first because its answer
 * sizes both the buffer and the reads.
 */
#include "bench/channel_frames.h"

#include <algorithm>
#include <vector>

#include "common/transport_command.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::bench {

namespace {

constexpr uint32_t kFrameBytes = 660u * 482u;
constexpr uint32_t kStatusBytes = 16;

bool Write(HANDLE channel, TransportCommand& command) {
  DWORD written = 0;
  return WriteFile(channel, &command, sizeof command, &written, nullptr) != FALSE;
}

}  // namespace

uint32_t ReadChannelFrames(benchmark::State& state, const char* path) {
  HANDLE channel =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (channel == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no camera channel");
    return 0;
  }
  TransportCommand query{};
  // The answer comes back in the same struct, whose Shutter then holds the packet size in bytes.
  query.Opcode = kTransportOpcodeQuery;
  Write(channel, query);
  const uint32_t packet = query.Shutter;
  // Rounds up, since the frame and its status bytes travel in whole packets: 318136 bytes at 1000
  // a packet take 319.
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
      // The last read may be shorter: 319 packets make nine reads of 32 and one of 31.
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
  CloseHandle(channel);
  return packets;
}

}  // namespace lumo::bench
