// Reading one frame from a driver channel in whole packets: chunks of 32 packets, or the whole
// image at once when the driver allows it.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

namespace lumo::transport {

constexpr uint32_t kPacketsPerChunk = 32;

// What the driver reported for its data pipe.
struct ChannelPackets {
  uint16_t packetSize = 0;
  bool wholeFrame = false;

  uint32_t ChunkSize() const { return kPacketsPerChunk * packetSize; }
  // The bytes a frame read writes: the image rounded up to whole packets.
  uint64_t ReadLength(uint32_t imageBytes) const;
};

// Reads the image of `imageBytes` and the rest of its last packet into `destination`; false as
// soon as a read fails. The driver lands packets at fixed offsets, so the byte count a read
// returns does not move the position.
bool ReadFrame(HANDLE channel, uint8_t* destination, uint32_t imageBytes,
               const ChannelPackets& packets);

}  // namespace lumo::transport
