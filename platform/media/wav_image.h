// A RIFF WAVE image in memory: its PCM format and where its samples are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo::media {

struct WavImage {
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t samplesPerSec = 0;
  uint16_t blockAlign = 0;
  const uint8_t* data = nullptr;  // inside the parsed bytes
  size_t size = 0;                // whole frames only
};

// False unless the bytes are a WAVE image of 8- or 16-bit PCM with one or two channels. A data
// chunk longer than the image (a file cut short) is taken as far as it goes.
bool ParseWavImage(const uint8_t* bytes, size_t size, WavImage* image);

// The samples as 8-bit unsigned mono at `rate` samples per second: channels averaged, each output
// sample the nearest earlier input frame.
std::vector<uint8_t> ToUnsigned8Mono(const WavImage& image, uint32_t rate);

}  // namespace lumo::media
