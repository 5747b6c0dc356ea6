/*
 * Builds WAV images byte by byte for the tests, with a fixed 44-byte header before the samples,
 * and can write one to disk. The numbers are put low byte first whatever the host's own order.
 */
#include "platform/media/tests/wav_writer.h"

#include <fstream>

namespace lumo::media::test {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> MakeWavImage(const std::vector<uint8_t>& samples, uint16_t channels,
                                  uint16_t bitsPerSample, uint32_t rate) {
  const uint16_t blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36.
  Put32(out, static_cast<uint32_t>(36 + samples.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, bitsPerSample);
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

void WriteWavFile(const std::filesystem::path& path, const std::vector<uint8_t>& samples) {
  const std::vector<uint8_t> image = MakeWavImage(samples, 1, 8, 11025);
  // The stream is a temporary, so the file is flushed and closed before this returns and can be
  // opened at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
}

std::vector<uint8_t> BlocksWithPeaks(const std::vector<int>& peaks) {
  std::vector<uint8_t> samples;
  for (int peak : peaks) {
    for (int i = 0; i < 128; ++i) {
      // A peak of 128 asks for 255 and -1; the clamp below makes that 0, where the bare cast would
      // wrap it to 255.
      const int value = i % 2 == 0 ? 127 + peak : 127 - peak;
      samples.push_back(static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value));
    }
  }
  return samples;
}

}  // namespace lumo::media::test
