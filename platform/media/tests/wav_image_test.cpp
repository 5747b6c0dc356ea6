/*
 * Checks the WAV parser and the 8-bit mono converter on images held in memory. Apart from the null
 * and tiny inputs, the images come from MakeWavImage, which puts the format chunk at byte 12, the
 * data chunk at 36 and the samples at 44. The parser tests damage or extend them at fixed offsets,
 * so a change to that layout breaks them.
 */
#include "platform/media/wav_image.h"

#include <gtest/gtest.h>

#include "platform/media/tests/wav_writer.h"

namespace lumo::media {
namespace {

using test::MakeWavImage;

TEST(WavImage, FindsFormatAndSamplesPastOtherChunks) {
  std::vector<uint8_t> image = MakeWavImage({1, 2, 3, 4, 5}, 1, 8, 11025);
  // A LIST chunk of odd length (padded to even) between the format and the samples.
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 ends the format chunk: 12 bytes of RIFF header, 8 of chunk header, 16 of format. The
  // parser must then step 8 + 3 + 1 bytes to find the data chunk at 48.
  image.insert(image.begin() + 36, list.begin(), list.end());
  WavImage parsed;
  ASSERT_TRUE(ParseWavImage(image.data(), image.size(), &parsed));
  EXPECT_EQ(parsed.channels, 1);
  EXPECT_EQ(parsed.bitsPerSample, 8);
  EXPECT_EQ(parsed.samplesPerSec, 11025u);
  ASSERT_EQ(parsed.size, 5u);
  EXPECT_EQ(parsed.data[0], 1);
  EXPECT_EQ(parsed.data[4], 5);
}

TEST(WavImage, TakesAFileCutShortAsFarAsItGoesInWholeFrames) {
  std::vector<uint8_t> image = MakeWavImage(std::vector<uint8_t>(100, 7), 2, 16, 22050);
  image.resize(image.size() - 51);  // 49 bytes left: 12 whole frames of 4 bytes
  WavImage parsed;
  ASSERT_TRUE(ParseWavImage(image.data(), image.size(), &parsed));
  // The data chunk still declares 100 bytes; the parser has to go by the 49 present, less the one
  // that starts a broken frame.
  EXPECT_EQ(parsed.size, 48u);
}

struct BadImage {
  const char* what;
  size_t offset;
  uint8_t value;
};

class WavImageRefuses : public testing::TestWithParam<BadImage> {};

TEST_P(WavImageRefuses, Image) {
  std::vector<uint8_t> image = MakeWavImage({128, 128}, 1, 8, 11025);
  // One byte differs per case, so the refusal comes from that field. The 'x' at 12 turns the
  // format chunk into an unknown one, which is skipped, and the data chunk is then met without a
  // format.
  image[GetParam().offset] = GetParam().value;
  WavImage parsed;
  EXPECT_FALSE(ParseWavImage(image.data(), image.size(), &parsed)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavImageRefuses,
    testing::Values(BadImage{"not RIFF", 0, 'X'}, BadImage{"not WAVE", 8, 'X'},
                    BadImage{"compressed", 20, 2}, BadImage{"no channels", 22, 0},
                    BadImage{"three channels", 22, 3}, BadImage{"12 bits", 34, 12},
                    BadImage{"block alignment", 32, 3}, BadImage{"format chunk too long", 16, 200},
                    BadImage{"no format before data", 12, 'x'}));

TEST(WavImage, StopsAtAnOddLastChunkWithoutItsPadByte) {
  const std::vector<uint8_t> header = MakeWavImage({}, 1, 8, 11025);
  // The format chunk, then an odd chunk that ends the file without its pad byte.
  std::vector<uint8_t> image(header.begin(), header.begin() + 36);
  const std::vector<uint8_t> odd = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 'a', 'b', 'c'};
  image.insert(image.end(), odd.begin(), odd.end());
  WavImage parsed;
  // With its pad the chunk needs 4 bytes and 3 are left. Stepping over it regardless would put the
  // position past the end.
  EXPECT_FALSE(ParseWavImage(image.data(), image.size(), &parsed));
}

TEST(WavImage, RefusesNullAndTinyInput) {
  WavImage parsed;
  const uint8_t riff[] = {'R', 'I', 'F', 'F'};
  EXPECT_FALSE(ParseWavImage(nullptr, 100, &parsed));
  EXPECT_FALSE(ParseWavImage(riff, sizeof riff, &parsed));
}

TEST(WavImage, ConvertsSixteenBitStereoToEightBitMonoAtTheInputRate) {
  // Frames at 22050 Hz: left and right in 16 bits. Every second frame is kept.
  auto frame = [](int16_t left, int16_t right) {
    return std::vector<uint8_t>{static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                                static_cast<uint8_t>(right), static_cast<uint8_t>(right >> 8)};
  };
  std::vector<uint8_t> samples;
  for (auto f : {frame(32767, 32767), frame(0, 0), frame(-32768, -32768), frame(0, 0),
                 frame(-32768, 32767), frame(0, 0)}) {
    samples.insert(samples.end(), f.begin(), f.end());
  }
  const std::vector<uint8_t> image = MakeWavImage(samples, 2, 16, 22050);
  WavImage parsed;
  ASSERT_TRUE(ParseWavImage(image.data(), image.size(), &parsed));
  // Frames 0, 2 and 4 give 127 + 128 = 255, -128 + 128 = 0 and (0 + 255) / 2 = 127. A zero frame
  // picked by mistake would show as 128.
  EXPECT_EQ(ToUnsigned8Mono(parsed, 11025), (std::vector<uint8_t>{255, 0, 127}));
}

}  // namespace
}  // namespace lumo::media
