// WAV images and files made by tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumo::media::test {

// A RIFF WAVE image of PCM samples as given (interleaved; 16-bit samples little-endian).
std::vector<uint8_t> MakeWavImage(const std::vector<uint8_t>& samples, uint16_t channels,
                                  uint16_t bitsPerSample, uint32_t rate);
// An 11025 Hz 8-bit mono file.
void WriteWavFile(const std::filesystem::path& path, const std::vector<uint8_t>& samples);

// 128-sample blocks of 8-bit samples, each swinging `peak` either side of 127 (peak 0: silence).
std::vector<uint8_t> BlocksWithPeaks(const std::vector<int>& peaks);

}  // namespace lumo::media::test
