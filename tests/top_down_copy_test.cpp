// A bottom-up DIB copied for a top-down consumer: the first line out is the picture's top line,
// only a line's pixels are written, and a wider stride keeps its padding untouched.
#include "integrations/client/top_down_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo::capture {
namespace {

struct Case {
  uint16_t bits;
  int32_t width;  // an odd width makes the DIB pad its rows
  size_t stride;
};

class TopDownCopy : public testing::TestWithParam<Case> {};

TEST_P(TopDownCopy, LinesComeTopFirstAtTheGivenStride) {
  const Case c = GetParam();
  constexpr int32_t kHeight = 3;
  BITMAPINFOHEADER header{};
  header.biWidth = c.width;
  header.biHeight = kHeight;
  header.biBitCount = c.bits;
  DibPicture picture(header);
  // Each stored row filled with its storage index: row 0 is the bottom line.
  for (int32_t row = 0; row < kHeight; ++row) {
    std::fill_n(picture.Pixels() + row * picture.Stride(), picture.Stride(), uint8_t(row + 1));
  }
  constexpr uint8_t kPadding = 0xEE;
  std::vector<uint8_t> out(c.stride * kHeight, kPadding);
  CopyTopDown(picture, out.data(), c.stride);

  const size_t lineBytes = size_t(c.width) * (c.bits / 8);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (size_t i = 0; i < c.stride; ++i) {
      const uint8_t expected = i < lineBytes ? uint8_t(kHeight - y) : kPadding;
      ASSERT_EQ(out[y * c.stride + i], expected) << "line " << y << " byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TopDownCopy,
                         testing::Values(Case{8, 5, 8}, Case{16, 3, 8}, Case{24, 5, 16},
                                         Case{24, 4, 12}));

}  // namespace
}  // namespace lumo::capture
