#include "transport/frame_reader.h"

#include <algorithm>

#include "platform/base/files.h"

namespace lumo::transport {

uint64_t ChannelPackets::ReadLength(uint32_t imageBytes) const {
  if (packetSize == 0) return 0;
  return (uint64_t{imageBytes} + packetSize - 1) / packetSize * packetSize;
}

bool ReadFrame(HANDLE channel, uint8_t* destination, uint32_t imageBytes,
               const ChannelPackets& packets) {
  const uint64_t total = packets.ReadLength(imageBytes);
  // Even a driver that reads whole frames fills whole packets only, so one read of the image
  // alone would leave its last, partial packet unread.
  const uint64_t perRead = packets.wholeFrame ? total : packets.ChunkSize();
  for (uint64_t position = 0; position < total;) {
    const DWORD ask = static_cast<DWORD>(std::min(perRead, total - position));
    DWORD returned = 0;
    if (!ReadFile(channel, destination + position, ask, &returned, nullptr)) return false;
    position += ask;
  }
  return true;
}

}  // namespace lumo::transport
