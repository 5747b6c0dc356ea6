// Whole 660 x 482 frames of the L1 read through a driver channel as the transport reads them:
// a capture command, then reads of 32 packets each.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace lumo::bench {

// Reads one frame per iteration from the channel at `path`. Returns the packets a frame takes,
// 0 when the channel does not open (the benchmark is then skipped with the reason).
uint32_t ReadChannelFrames(benchmark::State& state, const char* path);

}  // namespace lumo::bench
