// The transfer image cut from the captured picture.
#include "twain/picture_crop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/faults.h"
#include "platform/ui/bitmap_info.h"
#include "twain/tests/packed_dib_builder.h"

namespace lumo::twain::test {
namespace {

// A moveable block has an address only while locked, so the copy runs between lock and unlock and
// the block is returned unlocked.
OwnedBlock BlockOf(const std::vector<uint8_t>& bytes) {
  OwnedBlock block(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  std::memcpy(GlobalLock(block.get()), bytes.data(), bytes.size());
  GlobalUnlock(block.get());
  return block;
}

// The size comes from the block itself, so comparing the result with a source vector also checks
// the length of the block, not only its contents.
std::vector<uint8_t> BytesOf(const OwnedBlock& block) {
  std::vector<uint8_t> bytes(block.size());
  if (!bytes.empty()) std::memcpy(bytes.data(), GlobalLock(block.get()), bytes.size());
  GlobalUnlock(block.get());
  return bytes;
}

// The crop as a reader of the picture sees it: each output pixel is the source pixel at the
// same place counted from the crop's top-left corner.
void ExpectCropOf(const std::vector<uint8_t>& source, const std::vector<uint8_t>& crop,
                  PictureRect rect, int bits) {
  BITMAPINFOHEADER in, out;
  std::memcpy(&in, source.data(), sizeof in);
  std::memcpy(&out, crop.data(), sizeof out);
  // Both edges of the rectangle belong to the selection, hence the + 1: {3, 4, 20, 9} is 18 pixels
  // wide and 6 high, and {0, 0, 0, 0} is a single pixel.
  const int width = rect.right - rect.left + 1;
  const int height = rect.bottom - rect.top + 1;
  ASSERT_EQ(out.biWidth, width);
  ASSERT_EQ(out.biHeight, height);
  const uint32_t row = RowBytes(width, bits);
  EXPECT_EQ(out.biSizeImage, row * static_cast<uint32_t>(height));
  // This has to stop the check on a mismatch, because the loops below index the crop by offsets
  // computed from this size.
  ASSERT_EQ(crop.size(), PixelsOffset(bits) + row * static_cast<uint32_t>(height));
  EXPECT_EQ(out.biXPelsPerMeter, in.biXPelsPerMeter);
  EXPECT_EQ(out.biClrUsed, in.biClrUsed);
  // The palette is carried over as it is.
  EXPECT_TRUE(
      std::equal(source.begin() + 40, source.begin() + PixelsOffset(bits), crop.begin() + 40));
  const int b = bits / 8;
  const uint32_t sourceRow = RowBytes(in.biWidth, bits);
  for (int y = 0; y < height; ++y) {       // from the top of the crop
    for (int x = 0; x < width * b; ++x) {  // bytes of the row
      // Rows count from the top here but are stored from the bottom. For {3, 4, 20, 9} in a 37 by
      // 29 picture of 24 bits, the top row of the crop is stored row 29 - 1 - 4 = 24 of the source
      // and starts 3 * 3 = 9 bytes in: 40 + 24 * 112 + 9 = 2737. In the crop it is stored row 5,
      // at 40 + 5 * 56 = 320.
      const uint32_t from = PixelsOffset(bits) +
                            static_cast<uint32_t>(in.biHeight - 1 - (rect.top + y)) * sourceRow +
                            static_cast<uint32_t>(rect.left * b + x);
      const uint32_t to = PixelsOffset(bits) + static_cast<uint32_t>(height - 1 - y) * row +
                          static_cast<uint32_t>(x);
      ASSERT_EQ(crop[to], source[from]) << "x " << x << " y " << y;
    }
    // Padding must be zero rather than neighbouring source pixels: an 18-pixel row uses 54 of its
    // 56 bytes, and the last two are checked here.
    for (uint32_t x = static_cast<uint32_t>(width * b); x < row; ++x)
      EXPECT_EQ(crop[PixelsOffset(bits) + static_cast<uint32_t>(height - 1 - y) * row + x], 0);
  }
}

struct CropCase {
  int width, height, bits;
  PictureRect rect;
};

class Crop : public testing::TestWithParam<CropCase> {};

TEST_P(Crop, CopiesTheSelectedRowsAndColumns) {
  const CropCase& c = GetParam();
  const std::vector<uint8_t> source = MakePackedDib(c.width, c.height, c.bits, 7);
  const OwnedBlock picture = BlockOf(source);
  const OwnedBlock crop = CropPicture(picture.get(), c.rect);
  ASSERT_NE(crop.get(), nullptr);
  ExpectCropOf(source, BytesOf(crop), c.rect, c.bits);
}

// The cases cover an inner selection, the single pixels at the top-left and bottom-right corners,
// a picture with a palette, and a 20-pixel crop whose 60-byte rows need no padding.
INSTANTIATE_TEST_SUITE_P(Pictures, Crop,
                         testing::Values(CropCase{37, 29, 24, {3, 4, 20, 9}},
                                         CropCase{37, 29, 24, {0, 0, 0, 0}},
                                         CropCase{37, 29, 24, {36, 28, 36, 28}},
                                         CropCase{101, 90, 8, {1, 2, 50, 60}},
                                         CropCase{640, 480, 24, {20, 20, 39, 39}}));

// Right and bottom are inclusive, so 36 and 28 select all of a 37 by 29 picture. The header must
// match too, not only the pixels.
TEST(Crop, TheWholePictureSelectedGivesThePictureByteForByte) {
  const std::vector<uint8_t> source = MakePackedDib(37, 29, 24, 3);
  const OwnedBlock picture = BlockOf(source);
  EXPECT_EQ(BytesOf(CropPicture(picture.get(), {0, 0, 36, 28})), source);
}

// Edges outside are pulled back to the picture, so {-5, -5, 40, 30} becomes all of the 20 by 10
// one. A selection starting at column 25 has nothing left to keep, and one whose right edge lies
// before its left is empty; both give no block.
TEST(Crop, ASelectionBeyondThePictureIsKeptOnIt) {
  const std::vector<uint8_t> source = MakePackedDib(20, 10, 24, 1);
  const OwnedBlock picture = BlockOf(source);
  EXPECT_EQ(BytesOf(CropPicture(picture.get(), {-5, -5, 40, 30})), source);
  EXPECT_EQ(CropPicture(picture.get(), {25, 0, 30, 5}).get(), nullptr);
  EXPECT_EQ(CropPicture(picture.get(), {5, 5, 4, 8}).get(), nullptr);
}

TEST(Crop, NoPictureOrNoMemoryGivesNoCrop) {
  EXPECT_EQ(CropPicture(nullptr, {0, 0, 1, 1}).get(), nullptr);
  // One byte cannot hold a bitmap header, so the block must be refused on its size before any
  // field is read.
  const OwnedBlock tiny(GlobalAlloc(GMEM_MOVEABLE, 1));
  EXPECT_EQ(CropPicture(tiny.get(), {0, 0, 1, 1}).get(), nullptr);
  const OwnedBlock picture = BlockOf(MakePackedDib(20, 10, 24, 1));
  // Set only after the source block exists, so that the failure hits the allocation of the crop.
  // The count goes back to 0 afterwards to keep it from reaching later tests.
  lumo::base::FailNextAllocations(1);
  EXPECT_EQ(CropPicture(picture.get(), {0, 0, 5, 5}).get(), nullptr);
  lumo::base::FailNextAllocations(0);
}

}  // namespace
}  // namespace lumo::twain::test
