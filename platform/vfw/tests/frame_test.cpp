// Frames through the capture window with the fake driver: grabbing, the frame callback, BMP files
// read back byte for byte, the preview timer and what the window shows.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/clock.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/vfw/tests/capture_fixture.h"

namespace lumo::vfw_test {
namespace {

// Bytes per row, rounded up to a multiple of 4: 5 pixels of 16 bits are 80 bits, which take 3
// units of 32 bits, or 12 bytes. Worked out apart from the fake's own sum, so the two check each
// other.
uint32_t Stride(LONG width, WORD bits) {
  return (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
}

// The frame callback is a plain function pointer without a context, so what it sees is left in
// these globals for the test to read.
std::vector<uint8_t> g_seenFrame;
DWORD g_seenBytesUsed = 0;
HWND g_seenWindow = nullptr;

// Copies the bytes, so the test does not lean on lpData once the callback has returned.
LRESULT RecordFrame(HWND window, VIDEOHDR* header) {
  g_seenWindow = window;
  g_seenBytesUsed = header->dwBytesUsed;
  g_seenFrame.assign(header->lpData, header->lpData + header->dwBytesUsed);
  return 1;
}

TEST_F(CaptureWindowTest, GrabbedFrameReachesTheFrameCallback) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<void*>(&RecordFrame)));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME_NOSTOP));
  EXPECT_EQ(g_seenWindow, window_);
  EXPECT_EQ(g_seenBytesUsed, 6 * Stride(8, 24));
  // Both grab messages call the callback, and the record keeps the later one: frame 2, with 6 rows
  // of 24 bytes.
  EXPECT_EQ(g_seenFrame, FakeFrame(2, 6 * Stride(8, 24)));
  EXPECT_EQ(Status()->dwCurrentVideoFrame, 2u);
}

struct SavedFormat {
  LONG width;
  LONG height;
  WORD bits;
};

class SavedBmp : public CaptureWindowTest, public testing::WithParamInterface<SavedFormat> {};

TEST_P(SavedBmp, FileHoldsTheHeaderTableAndRowsOfTheLastFrame) {
  const SavedFormat f = GetParam();
  fake_->format = FrameHeader(f.width, f.height, f.bits);
  // A field the window has no use for itself: finding it in the file shows that the driver's
  // header is carried through.
  fake_->format.biXPelsPerMeter = 2835;
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  // The second grab changes the pattern, so a file still holding the first frame would not match.
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  const auto path = folder_.path() / "frame.bmp";
  {
    std::ofstream old(path);
    old << std::string(100000, 'o');  // a longer file than the picture is replaced whole
  }
  ASSERT_TRUE(Send(WM_CAP_FILE_SAVEDIB, 0, path.string().c_str()));

  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  const auto bmp = SplitBmp(bytes);
  ASSERT_TRUE(bmp);
  const uint32_t colours = f.bits == 8 ? 256 : 0;
  // For 5 by 3 at 24 bits, rows of 16 bytes make 48.
  const uint32_t image = Stride(f.width, f.bits) * static_cast<uint32_t>(f.height);
  // The file header is packed: its fields are read as copies.
  EXPECT_EQ(WORD{bmp->file.bfType}, 0x4D42);
  EXPECT_EQ(DWORD{bmp->file.bfSize}, bytes.size());
  // 54 without a table, 1078 with the 256 greys.
  EXPECT_EQ(DWORD{bmp->file.bfOffBits}, 14 + 40 + 4 * colours);
  EXPECT_EQ(WORD{bmp->file.bfReserved1}, 0);
  EXPECT_EQ(WORD{bmp->file.bfReserved2}, 0);
  EXPECT_EQ(bmp->info.biSize, 40u);
  EXPECT_EQ(bmp->info.biWidth, f.width);
  EXPECT_EQ(bmp->info.biHeight, f.height);
  EXPECT_EQ(bmp->info.biPlanes, 1);
  EXPECT_EQ(bmp->info.biBitCount, f.bits);
  EXPECT_EQ(bmp->info.biCompression, BI_RGB);
  EXPECT_EQ(bmp->info.biSizeImage, image);
  EXPECT_EQ(bmp->info.biXPelsPerMeter, 2835);
  EXPECT_EQ(bmp->info.biClrUsed, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    const RGBQUAD& q = bmp->colours[i];
    ASSERT_TRUE(q.rgbRed == i && q.rgbGreen == i && q.rgbBlue == i && q.rgbReserved == 0) << i;
  }
  // SplitBmp takes the rows up to the end of the file, so stray bytes after the picture would fail
  // here as well.
  EXPECT_EQ(bmp->rows, FakeFrame(2, image));
}

// Widths whose rows need padding at every depth, and one that needs none.
INSTANTIATE_TEST_SUITE_P(Depths, SavedBmp,
                         testing::Values(SavedFormat{5, 3, 8}, SavedFormat{5, 3, 16},
                                         SavedFormat{5, 3, 24}, SavedFormat{176, 144, 24},
                                         SavedFormat{1, 1, 8}));

TEST_F(CaptureWindowTest, NoFileWithoutAGoodFrameOrAWritablePlace) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  const auto path = folder_.path() / "frame.bmp";
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, path.string().c_str()));  // nothing grabbed yet
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  // Missing folders are not created for the caller; the save simply fails, as it does for a null
  // or empty path.
  EXPECT_FALSE(
      Send(WM_CAP_FILE_SAVEDIB, 0, (folder_.path() / "no/such/folder.bmp").string().c_str()));
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, static_cast<const char*>(nullptr)));
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, ""));

  fake_->grabResult = 0;  // a failed grab leaves no frame to save, not the one before it
  EXPECT_FALSE(Send(WM_CAP_GRAB_FRAME));
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, path.string().c_str()));
  // Refused saves must not leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The tests move time with Advance, and none of their checks look at the date.
SYSTEMTIME SomeDay() { return SYSTEMTIME{2024, 5, 0, 17, 10, 0, 0, 0}; }

// Each interval is tried one millisecond short and then exactly, so a timer that is early or late
// by a step is caught.
TEST_F(CaptureWindowTest, PreviewTakesAFrameEachIntervalUntilAGrabStopsIt) {
  base::TestClock clock(5000, SomeDay());
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEWRATE, 100));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  EXPECT_TRUE(Status()->fLiveWindow);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 0);
  clock.Advance(99);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 0);
  clock.Advance(1);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 1);
  clock.Advance(100);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 2);
  EXPECT_EQ(Status()->dwCurrentVideoFrame, 2u);

  // The new rate applies to a preview already running: the next frame comes after 250 ms, no
  // longer after 100.
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEWRATE, 250));
  clock.Advance(249);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 2);
  clock.Advance(1);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 3);

  // This grab is the fourth. Unlike WM_CAP_GRAB_FRAME_NOSTOP it ends the preview, so a further
  // second brings no more frames.
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  EXPECT_FALSE(Status()->fLiveWindow);
  clock.Advance(1000);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 4);

  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, FALSE));
  clock.Advance(1000);
  PumpMessages();
  EXPECT_EQ(fake_->grabs, 4);
}

// A grab that fails counts as dropped and not as a frame, and it does not end the preview: three
// failures and one success give 3 and 1, with the window still live.
TEST_F(CaptureWindowTest, PreviewCountsFramesTheDriverCouldNotDeliver) {
  base::TestClock clock(5000, SomeDay());
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEWRATE, 50));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  fake_->grabResult = 0;
  for (int i = 0; i < 3; ++i) {
    // Windows timer messages do not pile up in the queue, so each interval is pumped by itself to
    // get separate grabs.
    clock.Advance(50);
    PumpMessages();
  }
  fake_->grabResult = 1;
  clock.Advance(50);
  PumpMessages();
  const auto status = Status();
  EXPECT_EQ(status->dwCurrentVideoFramesDropped, 3u);
  EXPECT_EQ(status->dwCurrentVideoFrame, 1u);
  EXPECT_TRUE(status->fLiveWindow);
}

// The colour a frame pixel stands for, worked out from the fake's bytes.
COLORREF ExpectedColour(const std::vector<uint8_t>& rows, const SavedFormat& f, int x, int y) {
  // Rows are stored bottom up, so the top line of the picture is the last row: in a 4 by 3 frame
  // of 8 bits, y = 0 starts at byte 8.
  const size_t row = static_cast<size_t>(f.height - 1 - y) * Stride(f.width, f.bits);
  const uint8_t* p = rows.data() + row;
  switch (f.bits) {
    case 8:
      return RGB(p[x], p[x], p[x]);
    case 16: {
      // Low byte first, with five bits per colour and blue lowest. Multiplying by 8 brings the top
      // value 31 to 248, not 255.
      const int v = p[2 * x] | (p[2 * x + 1] << 8);
      return RGB(((v >> 10) & 31) * 8, ((v >> 5) & 31) * 8, (v & 31) * 8);
    }
    default:
      // 24-bit pixels are stored blue, green, red.
      return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
  }
}

class ShownFrame : public CaptureWindowTest, public testing::WithParamInterface<SavedFormat> {};

TEST_P(ShownFrame, ScaledToTheWindowOrAtItsOwnSize) {
  const SavedFormat f = GetParam();
  fake_->format = FrameHeader(f.width, f.height, f.bits);
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  const std::vector<uint8_t> rows = FakeFrame(1, Stride(f.width, f.bits) * f.height);
  RECT client;
  GetClientRect(window_, &client);
  // The loops and the scaling below are written for the 16 by 12 window that SetUp makes, so a
  // client area of another size stops the test here.
  ASSERT_EQ(client.right, 16);
  ASSERT_EQ(client.bottom, 12);

  for (BOOL scale : {TRUE, FALSE}) {
    SCOPED_TRACE(scale ? "scaled" : "own size");
    ASSERT_TRUE(Send(WM_CAP_SET_SCALE, scale));
    // Paints at once what the scale change left to be drawn; otherwise the second pass would read
    // the pixels of the first.
    UpdateWindow(window_);
    HDC dc = GetDC(window_);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // At its own size the frame sits in the top left corner, and the rest of the window is
        // black.
        COLORREF expected = RGB(0, 0, 0);
        if (scale) {
          // Scaling picks one source pixel, rounding down: for a width of 5, x = 3 gives 15 / 16 =
          // 0, x = 4 gives 1 and x = 15 gives 4, the last column.
          expected = ExpectedColour(rows, f, x * f.width / 16, y * f.height / 12);
        } else if (x < f.width && y < f.height) {
          expected = ExpectedColour(rows, f, x, y);
        }
        ASSERT_EQ(GetPixel(dc, x, y), expected) << x << "," << y;
      }
    }
    ReleaseDC(window_, dc);
  }
}

// Each frame is smaller than the window, so the pass at own size has a black margin to check. 4 by
// 3 scales by exactly 4, while 7 by 5 divides evenly in neither direction and so tests the
// rounding.
INSTANTIATE_TEST_SUITE_P(Depths, ShownFrame,
                         testing::Values(SavedFormat{4, 3, 8}, SavedFormat{5, 4, 16},
                                         SavedFormat{7, 5, 24}));

}  // namespace
}  // namespace lumo::vfw_test
