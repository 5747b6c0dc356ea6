// The three transfers of a delivered picture, read back byte for byte, and the image description.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/faults.h"
#include "platform/base/memory.h"
#include "platform/base/message_box.h"
#include "platform/ui/bitmap_info.h"
#include "tests/support/scoped_env.h"
#include "twain/tests/packed_dib_builder.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

// Copies a transferred block without taking it over; the caller still frees the handle. GlobalSize
// gives the length, so the comparisons below also catch a block longer than the picture.
std::vector<uint8_t> BlockBytes(TW_HANDLE handle) {
  std::vector<uint8_t> bytes(GlobalSize(handle));
  std::memcpy(bytes.data(), GlobalLock(handle), bytes.size());
  GlobalUnlock(handle);
  return bytes;
}

// A file that cannot be opened gives an empty vector and no error, which the check on the chosen
// name relies on.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PictureCase {
  int width;
  int height;
  int bits;
};

class PictureTransfer : public testing::TestWithParam<PictureCase> {};

// Compares the block with a picture built from the same arguments, ends the transfer, then repeats
// it with different contents. A source that handed out its first copy again would fail the second
// comparison.
TEST_P(PictureTransfer, NativeTransferHandsOutACopyOfThePicture) {
  const PictureCase& p = GetParam();
  TwainApplication app;
  app.Reach(6, p.width, p.height, p.bits);
  TW_HANDLE handle = nullptr;
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  EXPECT_EQ(BlockBytes(handle), MakePackedDib(p.width, p.height, p.bits));
  EXPECT_EQ(GlobalFree(handle), nullptr);
  // The count starts at 7, so the 0 expected below must have been written by the call.
  TW_PENDINGXFERS pending{7, 0};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 0);
  // Back in state 5: the next picture can follow within the same enable.
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_SEQERROR);
  ASSERT_TRUE(app.DeliverPicture(p.width, p.height, p.bits, 9));
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  EXPECT_EQ(BlockBytes(handle), MakePackedDib(p.width, p.height, p.bits, 9));
  GlobalFree(handle);
}

TEST_P(PictureTransfer, FileTransferWritesTheDefaultNameAsBmp) {
  const PictureCase& p = GetParam();
  lumo::test::TempDir temp;
  lumo::test::ScopedEnv tmpdir("TMPDIR", temp.str().c_str());
  TwainApplication app;
  app.Reach(6, p.width, p.height, p.bits);
  // No name has been set up yet, so the transfer has nothing to write to and fails even in state
  // 6.
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BUMMER);

  // A name set is replaced by the default on the next GET.
  TW_SETUPFILEXFER setup{};
  const std::string chosen = temp.str() + "/chosen.bmp";
  std::memcpy(setup.FileName, chosen.c_str(), chosen.size() + 1);
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
  const std::string expected_name = temp.str() + "/~twn_tmp.bmp";
  EXPECT_EQ(std::string(setup.FileName), expected_name);
  EXPECT_EQ(+setup.Format, TWFF_BMP);
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);

  const std::vector<uint8_t> dib = MakePackedDib(p.width, p.height, p.bits);
  const std::vector<uint8_t> file = FileBytes(expected_name);
  // A BMP file is the packed picture behind a 14-byte file header. For 64 x 48 at 24 bits that is
  // 48 rows of 192 bytes plus a 40-byte header, 9256, and so a file of 9270 bytes.
  ASSERT_EQ(file.size(), dib.size() + 14);
  BITMAPFILEHEADER header;
  std::memcpy(&header, file.data(), sizeof header);
  EXPECT_EQ(header.bfType, 0x4D42);
  EXPECT_EQ(+header.bfSize, dib.size() + 14);
  // Pixels start at 54 in a 24-bit file. An 8-bit one has 256 colours of 4 bytes in between, which
  // moves them to 1078.
  EXPECT_EQ(+header.bfOffBits, 14 + PixelsOffset(p.bits));
  EXPECT_EQ(header.bfReserved1 | header.bfReserved2, 0);
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));
  // Holds for a chosen file that is absent as well as for one created but left empty.
  EXPECT_TRUE(FileBytes(chosen).empty());
}

TEST_P(PictureTransfer, MemoryTransferDeliversTopDownRgbRowsInStrips) {
  const PictureCase& p = GetParam();
  TwainApplication app;
  app.Reach(6, p.width, p.height, p.bits);
  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(+setup.MinBufSize, 8192u);
  EXPECT_EQ(+setup.MaxBufSize, 262144u);
  EXPECT_EQ(+setup.Preferred, 65536u);

  const uint32_t row = RowBytes(p.width, p.bits);
  // The smallest announced buffer is used, so that the taller pictures need several strips. At 64
  // x 48 and 24 bits a row has 192 bytes and 8192 / 192 gives 42 whole rows, so the calls return
  // 42 rows, 6 rows, an empty strip and then TWRC_XFERDONE.
  const uint32_t rows_per_strip = 8192 / row;
  std::vector<uint8_t> buffer(8192);
  std::vector<uint8_t> received;
  int data_calls = 0;
  for (;;) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {0, 8192, buffer.data()};
    const TW_UINT16 result = app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (result == TWRC_XFERDONE) {
      EXPECT_EQ(+xfer.BytesWritten, 0u);
      break;
    }
    ASSERT_EQ(result, TWRC_SUCCESS);
    EXPECT_EQ(+xfer.Compression, TWCP_NONE);
    EXPECT_EQ(+xfer.BytesPerRow, row);
    EXPECT_EQ(+xfer.Columns, static_cast<TW_UINT32>(p.width));
    EXPECT_EQ(+xfer.XOffset, 0u);
    // Rows received so far give the next offset; this also holds for the empty strip, whose offset
    // is the picture's height.
    EXPECT_EQ(+xfer.YOffset, received.size() / row);
    EXPECT_EQ(+xfer.BytesWritten, xfer.Rows * row);
    received.insert(received.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
    ++data_calls;
    // Ends the loop if the source never reports the transfer as done.
    ASSERT_LE(data_calls, p.height + 2);
  }
  // The division rounds up to count the strips with rows; the one added is the empty success
  // before TWRC_XFERDONE. For 48 rows at 42 a strip, 2 + 1 = 3.
  EXPECT_EQ(data_calls, static_cast<int>((p.height + rows_per_strip - 1) / rows_per_strip) + 1);
  EXPECT_EQ(received, TopDownRgbRows(p.width, p.height, p.bits, 0));
}

TEST_P(PictureTransfer, ImageInfoAndPaletteDescribeThePicture) {
  const PictureCase& p = GetParam();
  TwainApplication app;
  app.Reach(6, p.width, p.height, p.bits);
  TW_IMAGEINFO info{};
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(+info.XResolution.Whole, 0x2345);
  EXPECT_EQ(+info.YResolution.Whole, 0x3456);
  EXPECT_EQ(+info.XResolution.Frac, 0);
  EXPECT_EQ(+info.ImageWidth, p.width);
  EXPECT_EQ(+info.ImageLength, p.height);
  EXPECT_EQ(+info.BitsPerPixel, p.bits);
  EXPECT_EQ(+info.Planar, 0);
  EXPECT_EQ(+info.Compression, TWCP_NONE);
  const bool palette = p.bits == 8;
  EXPECT_EQ(+info.SamplesPerPixel, palette ? 1 : 3);
  EXPECT_EQ(+info.PixelType, palette ? TWPT_PALETTE : TWPT_RGB);
  EXPECT_EQ(+info.BitsPerSample[0], palette ? 8 : 8);
  // A palette picture has one sample per pixel, so the entries after the first stay zero; RGB
  // fills three.
  EXPECT_EQ(+info.BitsPerSample[1], palette ? 0 : 8);
  EXPECT_EQ(+info.BitsPerSample[3], 0);

  TW_PALETTE8 colours{};
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &colours), TWRC_SUCCESS);
  EXPECT_EQ(+colours.PaletteType, TWPA_RGB);
  ASSERT_EQ(+colours.NumColors, palette ? 256 : 0);
  const std::vector<uint8_t> dib = MakePackedDib(p.width, p.height, p.bits);
  // Runs over all 256 entries of an 8-bit picture and not at all for 24 bits. The bitmap stores
  // blue first while the TWAIN palette has red first, hence the reversed channels.
  for (int i = 0; i < colours.NumColors; ++i) {
    const uint8_t* quad = dib.data() + 40 + i * 4;  // blue, green, red
    EXPECT_EQ(+colours.Colors[i].Index, i);
    EXPECT_EQ(+colours.Colors[i].Channel1, quad[2]);
    EXPECT_EQ(+colours.Colors[i].Channel2, quad[1]);
    EXPECT_EQ(+colours.Colors[i].Channel3, quad[0]);
  }
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, &layout), TWRC_SUCCESS);
  EXPECT_EQ(+layout.Frame.Right.Whole, 22);
  EXPECT_EQ(+layout.Frame.Bottom.Frac, 33);
  EXPECT_EQ(+layout.DocumentNumber + layout.PageNumber + layout.FrameNumber, 3u);
}

// Odd widths leave padding at the end of each row; 8-bit pictures carry a palette.
INSTANTIATE_TEST_SUITE_P(Lumo32, PictureTransfer,
                         testing::Values(PictureCase{64, 48, 24}, PictureCase{37, 29, 24},
                                         PictureCase{101, 90, 8}));

TEST(Lumo32MemoryTransfer, VgaPictureTakesFifteenStripsOfItsRows) {
  TwainApplication app;
  app.Reach(6, 640, 480, 24);
  std::vector<uint8_t> buffer(65536);
  std::vector<TW_UINT32> rows;
  TW_UINT16 result = TWRC_SUCCESS;
  while (result == TWRC_SUCCESS) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {0, 65536, buffer.data()};
    result = app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (result == TWRC_SUCCESS) {
      EXPECT_EQ(+xfer.BytesPerRow, 1920u);
      rows.push_back(+xfer.Rows);
    }
  }
  EXPECT_EQ(result, TWRC_XFERDONE);
  // 65536 / 1920 gives 34 rows a strip. Fourteen strips cover 476 rows, the fifteenth the last 4,
  // and an empty one follows before the transfer counts as done.
  std::vector<TW_UINT32> expected(14, 34);
  expected.push_back(4);
  expected.push_back(0);
  EXPECT_EQ(rows, expected);
}

TEST(Lumo32MemoryTransfer, BufferLengthsOutsideTheAnnouncedRangeAreRefused) {
  TwainApplication app;
  app.Reach(6, 16, 16, 24);
  // One byte more than the largest accepted length, so that even the refused 262145 describes
  // memory that exists.
  std::vector<uint8_t> buffer(262145);
  for (TW_UINT32 length : {8191u, 262145u, 0u}) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {0, length, buffer.data()};
    EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE) << length;
    EXPECT_EQ(app.Condition(), TWCC_BADVALUE);
  }
  // Both ends of the range are accepted. The RESET drops the transfer that the call began, so the
  // next length starts afresh; the picture can still be read afterwards.
  for (TW_UINT32 length : {8192u, 262144u}) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {0, length, buffer.data()};
    EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS) << length;
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  }
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory = {0, 8192, nullptr};
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
  // The condition read after this call is that of MSG_SET, which this triplet does not offer; the
  // null buffer's failure before it is checked by return code only.
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_SET, &xfer), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADPROTOCOL);
}

struct ShownBox {
  std::string text;
  std::string caption;
};

// Answers a message box in the user's place: notes text and caption in the vector passed as
// context and returns OK.
int RecordBox(HWND, const char* text, const char* caption, UINT, void* context) {
  static_cast<std::vector<ShownBox>*>(context)->push_back({text, caption});
  return IDOK;
}

TEST(Lumo32MemoryTransfer, RowLongerThanTheBufferIsReportedToTheUser) {
  std::vector<ShownBox> boxes;
  lumo::base::SetMessageBoxHandler(RecordBox, &boxes);
  TwainApplication app;
  // A row of 3000 pixels takes 9000 bytes, so not even one fits into the 8192 of the buffer. The
  // length alone is within the accepted range, so it is the row that makes the call fail.
  app.Reach(6, 3000, 2, 24);
  std::vector<uint8_t> buffer(8192);
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory = {0, 8192, buffer.data()};
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
  EXPECT_EQ(+xfer.BytesPerRow, 9000u);
  // Taken out before boxes leaves scope, since the handler was given a pointer to it.
  lumo::base::SetMessageBoxHandler(nullptr, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Transfer buffer is too small.");
  EXPECT_EQ(boxes[0].caption, "ERROR - Lumo TWAIN_32");
}

TEST(Lumo32MemoryTransfer, AnEndedTransferStartsAgainFromTheTop) {
  TwainApplication app;
  app.Reach(6, 64, 300, 24);
  std::vector<uint8_t> buffer(8192);
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory = {0, 8192, buffer.data()};
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
  // The second strip starts at row 42, so the transfer is under way when it is ended. The new
  // picture has different contents, and a kept offset or old rows would both show.
  EXPECT_GT(+xfer.YOffset, 0u);
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  ASSERT_TRUE(app.DeliverPicture(64, 300, 24, 5));
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
  EXPECT_EQ(+xfer.YOffset, 0u);
  const std::vector<uint8_t> top = TopDownRgbRows(64, 300, 24, 5);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + xfer.BytesWritten, top.begin()));
}

// Ending the transfer leaves state 6 but keeps the picture. File and memory transfers have no
// state test and still succeed, while the image description demands state 6 and is refused.
TEST(Lumo32Transfers, PictureStaysReadableAfterEndXfer) {
  lumo::test::TempDir temp;
  lumo::test::ScopedEnv tmpdir("TMPDIR", temp.str().c_str());
  TwainApplication app;
  app.Reach(6, 20, 10, 24);
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  TW_SETUPFILEXFER setup{};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  std::vector<uint8_t> buffer(8192);
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory = {0, 8192, buffer.data()};
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_SEQERROR);
}

TEST(Lumo32Transfers, FailuresLeaveTheStateAndReportTheirCause) {
  lumo::test::TempDir temp;
  TwainApplication app;
  app.Reach(6, 20, 10, 24);
  TW_HANDLE handle = nullptr;
  lumo::base::FailNextAllocations(1);
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
  // Disarmed at once, so that an unused failure cannot hit a later allocation.
  lumo::base::FailNextAllocations(0);
  EXPECT_EQ(app.Condition(), TWCC_LOWMEMORY);
  // A name that can be neither found nor created is refused.
  TW_SETUPFILEXFER setup{};
  // The folders do not exist, so the file cannot be created. The refused name is not kept either,
  // which the next transfer shows by failing for want of one.
  const std::string unusable = temp.str() + "/missing/folder/x.bmp";
  std::memcpy(setup.FileName, unusable.c_str(), unusable.size() + 1);
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADVALUE);
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BUMMER);
  // Still in state 6.
  ASSERT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  GlobalFree(handle);
}

}  // namespace
}  // namespace lumo::twain::test
