// Reading the grabbed picture back from its temporary BMP file.
#include "twain/captured_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ui/bitmap_info.h"
#include "tests/support/scoped_env.h"
#include "twain/tests/packed_dib_builder.h"

namespace lumo::twain::test {
namespace {

std::vector<uint8_t> BytesOf(const OwnedBlock& block) {
  std::vector<uint8_t> bytes(block.size());
  if (!bytes.empty()) std::memcpy(bytes.data(), GlobalLock(block.get()), bytes.size());
  GlobalUnlock(block.get());
  return bytes;
}

class CapturedPicture : public testing::Test {
 protected:
  // Writes `dib` as a BMP file, its file header claiming `extra` more bytes than it holds.
  void WriteBmp(const std::vector<uint8_t>& dib, int64_t extra = 0, WORD signature = 0x4D42) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    const uint32_t table = header.biBitCount <= 8 ? header.biClrUsed * 4 : 0;
    const BITMAPFILEHEADER file{signature, static_cast<DWORD>(dib.size() + 14 + extra), 0, 0,
                                14 + 40 + table};
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
  }

  lumo::test::TempDir folder_;
  std::string path_ = (folder_.path() / "~captemp.tmp").string();
};

TEST_F(CapturedPicture, EightAndTwentyFourBitPicturesComeBackAsTheyWereAndTheFileGoes) {
  for (int bits : {8, 24}) {
    const std::vector<uint8_t> dib = MakePackedDib(37, 11, bits, 4);
    WriteBmp(dib);
    EXPECT_EQ(BytesOf(ReadCapturedPicture(path_)), dib) << bits;
    EXPECT_FALSE(std::filesystem::exists(path_));
  }
}

TEST_F(CapturedPicture, SixteenBitPicturesAreWidenedToTwentyFourBits) {
  // Three pixels in a row of 8 bytes (6 used, 2 padding), two rows.
  constexpr int kWidth = 3, kHeight = 2;
  std::vector<uint8_t> dib(40 + 8 * kHeight);
  BITMAPINFOHEADER header{40, kWidth, kHeight, 1, 16, BI_RGB, 8 * kHeight, 77, 88, 0, 0};
  std::memcpy(dib.data(), &header, sizeof header);
  const uint16_t pixels[kHeight][kWidth] = {{0x7FFF, 0x001F, 0x03E0}, {0x7C00, 0x0421, 0x8000}};
  for (int y = 0; y < kHeight; ++y) std::memcpy(dib.data() + 40 + y * 8, pixels[y], 6);
  WriteBmp(dib);

  const std::vector<uint8_t> picture = BytesOf(ReadCapturedPicture(path_));
  ASSERT_EQ(picture.size(), 40u + 12 * kHeight);
  BITMAPINFOHEADER widened;
  std::memcpy(&widened, picture.data(), sizeof widened);
  EXPECT_EQ(widened.biBitCount, 24);
  EXPECT_EQ(widened.biSizeImage, 12u * kHeight);
  EXPECT_EQ(widened.biWidth, kWidth);
  EXPECT_EQ(widened.biXPelsPerMeter, 77);
  const std::vector<uint8_t> rows(picture.begin() + 40, picture.end());
  // Blue, green, red from the low, middle and high five bits; the top bit is ignored.
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xF8, 0xF8, 0xF8, 0xF8, 0, 0, 0, 0xF8, 0, 0, 0, 0,  //
                                        0,    0,    0xF8, 8,    8, 8, 0, 0,    0, 0, 0, 0}));
}

TEST_F(CapturedPicture, FilesThatAreNotAWholePictureAreRefused) {
  const std::vector<uint8_t> dib = MakePackedDib(16, 8, 24, 0);
  WriteBmp(dib, 1);  // claims a byte more than it holds
  EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path_));
  WriteBmp(dib, 0, 0x4D43);
  EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr);
  WriteBmp(std::vector<uint8_t>(dib.begin(), dib.end() - 1), -1 + 1);  // rows cut short
  EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr);

  for (WORD bits : {WORD{1}, WORD{32}}) {
    std::vector<uint8_t> odd = dib;
    std::memcpy(odd.data() + offsetof(BITMAPINFOHEADER, biBitCount), &bits, sizeof bits);
    WriteBmp(odd);
    EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr) << bits;
  }
  // A 16-bit header whose rows are missing.
  std::vector<uint8_t> sixteen(dib.begin(), dib.begin() + 40 + 10);
  const WORD bits = 16;
  std::memcpy(sixteen.data() + offsetof(BITMAPINFOHEADER, biBitCount), &bits, sizeof bits);
  WriteBmp(sixteen);
  EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr);
  EXPECT_EQ(ReadCapturedPicture(path_).get(), nullptr);  // no file at all
}

}  // namespace
}  // namespace lumo::twain::test
