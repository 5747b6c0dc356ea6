// A rectangle of a bottom-up picture copied top line first: grey bytes as they are, colour as
// red, green, blue whatever the depth.
#include "integrations/client/rgb_area_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/capture_harness.h"

namespace lumo::capture {
namespace {

// Every pixel's colour names its place: red the column, green the line from the top, blue 7.
void Paint(DibPicture& picture) {
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* row = picture.Pixels() + size_t(picture.Height() - 1 - y) * picture.Stride();
    for (int32_t x = 0; x < picture.Width(); ++x) {
      switch (picture.Bits()) {
        case 8:
          row[x] = static_cast<uint8_t>(10 * y + x);
          break;
        case 16: {
          const unsigned v = (unsigned(x) << 10) | (unsigned(y) << 5) | 7u;
          row[2 * x] = static_cast<uint8_t>(v);
          row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        default:
          row[3 * x] = 7;
          row[3 * x + 1] = static_cast<uint8_t>(y);
          row[3 * x + 2] = static_cast<uint8_t>(x);
      }
    }
  }
}

TEST(TopDownCopy, CopiesTheAreaTopLineFirstAsRedGreenBlueOrGrey) {
  // Widths that leave padding at the end of every row.
  for (uint16_t bits : {8, 16, 24}) {
    DibPicture picture(test::DestinationHeader(7, 5, bits));
    Paint(picture);
    const PictureArea area{2, 1, 3, 3};
    const int samples = SamplesPerPixel(picture);
    EXPECT_EQ(samples, bits == 8 ? 1 : 3);
    std::vector<uint8_t> out(size_t(area.width) * area.height * samples, 0xEE);
    CopyAreaAsRgb(picture, area, out.data());
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        const uint8_t* p = out.data() + (size_t(y) * area.width + x) * samples;
        const int column = area.left + x;
        const int line = area.top + y;
        if (bits == 8) {
          EXPECT_EQ(p[0], 10 * line + column) << x << "," << y;
        } else {
          const Rgb expected = picture.At(column, line);
          EXPECT_EQ(p[0], expected.r) << bits << " bits " << x << "," << y;
          EXPECT_EQ(p[1], expected.g) << bits << " bits " << x << "," << y;
          EXPECT_EQ(p[2], expected.b) << bits << " bits " << x << "," << y;
          if (bits == 24) {
            EXPECT_EQ(p[0], column);
            EXPECT_EQ(p[1], line);
            EXPECT_EQ(p[2], 7);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumo::capture
