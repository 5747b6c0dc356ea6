// The self-timer's sounds and countdown icon, the same in every language: the tick (WAVE 109)
// and the shutter (WAVE 112), mono 8-bit PCM at 11025 Hz, and icon 113 of button 1000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumo::twain {

// About 53 ms at 11025 samples a second; the shutter's 5974 last about 542 ms.
inline constexpr size_t kTickSamples = 587;
inline constexpr size_t kShutterSamples = 5974;

namespace sound_image {

inline constexpr uint32_t kRate = 11025;
inline constexpr size_t kHeaderSize = 44;

template <size_t Samples>
using WaveImage = std::array<uint8_t, kHeaderSize + Samples>;

// Writes the lowest byte first, as RIFF wants, whatever the host's byte order: 11025 (0x2B11)
// becomes 11 2B 00 00. Needs four writable bytes at `at`.
constexpr void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The image must arrive zeroed, because only the low byte of each 16-bit field is written.
template <size_t Samples>
constexpr void WriteHeader(WaveImage<Samples>& image) {
  // The four dots hold the place of the RIFF size, which the next step but one writes over them.
  constexpr char kTags[] = "RIFF....WAVEfmt ";
  for (int i = 0; i < 16; ++i) image[i] = static_cast<uint8_t>(kTags[i]);
  // The RIFF size leaves out its own tag and size field, 8 bytes: 44 - 8 + 587 = 623 for the tick.
  Put32(&image[4], static_cast<uint32_t>(kHeaderSize - 8 + Samples));
  Put32(&image[16], 16);
  image[20] = 1;  // PCM
  image[22] = 1;  // mono
  Put32(&image[24], kRate);
  // Equal to the sample rate because a mono 8-bit sample is one byte.
  Put32(&image[28], kRate);  // bytes per second
  image[32] = 1;             // block alignment
  image[34] = 8;             // bits per sample
  image[36] = 'd';
  image[37] = 'a';
  image[38] = 't';
  image[39] = 'a';
  Put32(&image[40], static_cast<uint32_t>(Samples));
}

// A short click: a triangle wave of about 1.4 kHz dying away.
constexpr WaveImage<kTickSamples> TickImage() {
  WaveImage<kTickSamples> image{};
  WriteHeader<kTickSamples>(image);
  constexpr int kPeriod = 8;
  for (size_t i = 0; i < kTickSamples; ++i) {
    const int phase = static_cast<int>(i % kPeriod);
    // Phases 0 to 7 give -8, -4, 0, 4, 8, 4, 0, -4.
    const int triangle = phase < kPeriod / 2 ? phase * 4 - 8 : 24 - phase * 4;  // -8..8
    // Falls from 14 to 0 in whole steps; the division makes the last 41 samples silent. The
    // largest swing is 8 x 14 = 112, so samples stay within 16 to 240 around the midpoint 128.
    const int amplitude = static_cast<int>(kTickSamples - i) * 14 / static_cast<int>(kTickSamples);
    image[kHeaderSize + i] = static_cast<uint8_t>(128 + triangle * amplitude);
  }
  return image;
}

// A mechanical shutter: two bursts of noise, the second (the curtain closing) softer.
constexpr WaveImage<kShutterSamples> ShutterImage() {
  WaveImage<kShutterSamples> image{};
  WriteHeader<kShutterSamples>(image);
  // A fixed seed and wrapping 32-bit arithmetic give the same noise on every build.
  uint32_t noise = 0x2545F491u;
  constexpr size_t kSecondBurst = 2600;
  for (size_t i = 0; i < kShutterSamples; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int value = static_cast<int>(noise >> 24) - 128;  // -128..127
    const size_t since = i < kSecondBurst ? i : i - kSecondBurst;
    const int loudness = i < kSecondBurst ? 100 : 60;
    // Each burst fades to nothing over 2000 samples: sample 3600 is 1000 into the second, so its
    // envelope is 60 x 1000 / 2000 = 30. The test for more than 2000 comes first because the
    // unsigned subtraction would wrap. At full loudness 128 + value spans 0 to 255, which just
    // fits a byte.
    const int envelope = since > 2000 ? 0 : loudness * static_cast<int>(2000 - since) / 2000;
    image[kHeaderSize + i] = static_cast<uint8_t>(128 + value * envelope / 100);
  }
  return image;
}

inline constexpr char kCountdownIconText[] =
    "LUMOICON 32 32\n"
    "................................\n"
    "................................\n"
    "............KKKKKKKK............\n"
    "..........KKWWWWWWWWKK..........\n"
    "........KKWWWWWWWWWWWWKK........\n"
    ".......KWWWWWWWKKWWWWWWWK.......\n"
    "......KWWWWWWWWKKWWWWWWWWK......\n"
    ".....KWWWWWWWWWKKWWWWWWWWWK.....\n"
    ".....KWWWWWWWWWKKWWWWWWWWWK.....\n"
    "....KWWWWWWWWWWKKWWWWWWWWWWK....\n"
    "....KWWWWWWWWWWKKWWWWWWWWWWK....\n"
    "...KWWWWWWWWWWWKKWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWKKWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWKKWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWKKWWWWWWWWWWWK...\n"
    "...KKKWWWWWWWWWKKRRRRRRRRWKKK...\n"
    "...KKKWWWWWWWWWKKRRRRRRRRWKKK...\n"
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...\n"
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...\n"
    "....KWWWWWWWWWWWWWWWWWWWWWWK....\n"
    "....KWWWWWWWWWWWWWWWWWWWWWWK....\n"
    ".....KWWWWWWWWWWWWWWWWWWWWK.....\n"
    ".....KWWWWWWWWWWWWWWWWWWWWK.....\n"
    "......KWWWWWWWWWWWWWWWWWWK......\n"
    ".......KWWWWWWWWWWWWWWWWK.......\n"
    "........KKWWWWWWWWWWWWKK........\n"
    "..........KKWWWWWWWWKK..........\n"
    "............KKKKKKKK............\n"
    "................................\n"
    "................................\n";

}  // namespace sound_image

// RIFF WAVE images: a 44-byte header, then the samples.
inline constexpr auto kTickWave = sound_image::TickImage();
// Computed at compile time, 44 + 5974 = 6018 bytes.
inline constexpr auto kShutterWave = sound_image::ShutterImage();
using sound_image::kCountdownIconText;

}  // namespace lumo::twain
