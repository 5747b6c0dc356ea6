/*
 * Finds the PCM format and the samples in a WAV image by walking its chunks, and converts them to
 * 8-bit mono at another rate. The parsed result points into the caller's bytes, which must outlive
 * it.
 */
#include "platform/media/wav_image.h"

#include <cstring>

namespace lumo::media {
namespace {

uint32_t Read32(const uint8_t* p) {
  // Each byte is widened before the shift, so the top one cannot run into the sign bit of an int.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ParseWavImage(const uint8_t* bytes, size_t size, WavImage* image) {
  if (bytes == nullptr || image == nullptr || size < 12) return false;
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  WavImage found;
  bool haveFormat = false;
  size_t at = 12;
  // The position never passes the size, which keeps this unsigned subtraction from wrapping. The
  // limit is the real size, not the one stated in the RIFF header.
  while (size - at >= 8) {
    const uint8_t* chunk = bytes + at;
    const size_t length = Read32(chunk + 4);
    const size_t available = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > available) return false;
      if (Read16(chunk + 8) != 1) return false;  // PCM only
      found.channels = Read16(chunk + 10);
      found.samplesPerSec = Read32(chunk + 12);
      found.blockAlign = Read16(chunk + 20);
      found.bitsPerSample = Read16(chunk + 22);
      if (found.channels < 1 || found.channels > 2) return false;
      if (found.bitsPerSample != 8 && found.bitsPerSample != 16) return false;
      if (found.samplesPerSec == 0 || found.samplesPerSec > 384000) return false;
      // Also guarantees a block size of at least 1, which the remainder taken for the data chunk
      // relies on.
      if (found.blockAlign != found.channels * found.bitsPerSample / 8) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return false;
      const size_t taken = length < available ? length : available;
      found.data = chunk + 8;
      // 49 bytes of 4-byte frames become 48.
      found.size = taken - taken % found.blockAlign;
      *image = found;
      return true;
    }
    // An odd chunk is padded to an even length; a file that ends without the pad has no more.
    if (length + (length & 1) > available) return false;
    at += 8 + length + (length & 1);
  }
  return false;
}

std::vector<uint8_t> ToUnsigned8Mono(const WavImage& image, uint32_t rate) {
  std::vector<uint8_t> out;
  if (image.blockAlign == 0 || image.samplesPerSec == 0 || rate == 0) return out;
  const uint64_t frames = image.size / image.blockAlign;
  // Worked out in 64 bits and rounded down: 6 frames at 22050 Hz give 3 at 11025.
  const uint64_t count = frames * rate / image.samplesPerSec;
  out.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    // Rounding down keeps the index below the frame count. Going up from 8000 to 11025 Hz, outputs
    // 0 and 1 both take frame 0 and output 2 takes frame 1.
    const uint8_t* frame = image.data + (i * image.samplesPerSec / rate) * image.blockAlign;
    int sum = 0;
    for (int c = 0; c < image.channels; ++c) {
      if (image.bitsPerSample == 8) {
        sum += frame[c];
      } else {
        const auto sample = static_cast<int16_t>(Read16(frame + 2 * c));
        // Keeps the high byte and moves the signed range up to 0..255: -32768 gives 0, 0 gives 128
        // and 32767 gives 255.
        sum += (sample >> 8) + 128;
      }
    }
    out[i] = static_cast<uint8_t>(sum / image.channels);
  }
  return out;
}

}  // namespace lumo::media
