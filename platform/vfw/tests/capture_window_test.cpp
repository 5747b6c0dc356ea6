// A capture window with the fake driver: connecting and disconnecting, what the caps and status
// records say, formats, and the driver's dialogs, including what may happen while one is open.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/ui/window.h"
#include "platform/vfw/tests/capture_fixture.h"

namespace lumo::vfw_test {
namespace {

TEST_F(CaptureWindowTest, ConnectedDriverFillsCapsStatusAndNames) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  EXPECT_EQ(fake_->opens, 1);

  CAPDRIVERCAPS caps;
  // The fill makes a field that the window leaves unwritten fail the zero checks below instead of
  // passing by luck.
  std::memset(&caps, 0xAA, sizeof caps);
  ASSERT_TRUE(Send(WM_CAP_DRIVER_GET_CAPS, sizeof caps, &caps));
  EXPECT_EQ(caps.wDeviceIndex, kFakeIndex);
  EXPECT_TRUE(caps.fHasDlgVideoSource);
  EXPECT_FALSE(caps.fHasDlgVideoFormat);
  EXPECT_FALSE(caps.fHasOverlay);
  EXPECT_TRUE(caps.fCaptureInitialized);
  EXPECT_EQ(caps.hVideoIn, 0u);
  EXPECT_EQ(caps.hVideoExtOut, 0u);

  const auto status = Status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->uiImageWidth, 8u);
  EXPECT_EQ(status->uiImageHeight, 6u);
  EXPECT_FALSE(status->fLiveWindow);
  EXPECT_EQ(status->dwCurrentVideoFrame, 0u);

  char name[128] = {};
  char version[20] = {};
  ASSERT_TRUE(Send(WM_CAP_DRIVER_GET_NAME, sizeof name, name));
  ASSERT_TRUE(Send(WM_CAP_DRIVER_GET_VERSION, sizeof version, version));
  EXPECT_STREQ(name, kFakeDriverDescription);
  EXPECT_STREQ(version, kFakeDriverVersion);
}

// The size in wParam limits what is written into the caller's record, and a null record or a size
// of 0 is refused outright.
TEST_F(CaptureWindowTest, RecordsAreWrittenOnlyAsFarAsTheCallerSays) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  std::array<uint8_t, sizeof(CAPSTATUS)> record;
  record.fill(0xAA);
  // Eight bytes hold the first two 4-byte fields, so byte 8 onward must still carry the fill.
  ASSERT_TRUE(Send(WM_CAP_GET_STATUS, 8, record.data()));
  const uint32_t width = 8;
  EXPECT_EQ(std::memcmp(record.data(), &width, 4), 0);
  for (size_t i = 8; i < record.size(); ++i) ASSERT_EQ(record[i], 0xAA) << i;
  EXPECT_FALSE(Send(WM_CAP_GET_STATUS, sizeof(CAPSTATUS), static_cast<CAPSTATUS*>(nullptr)));
  EXPECT_FALSE(Send(WM_CAP_DRIVER_GET_CAPS, 0, record.data()));
}

// One way for a connect to fail. The open result and depth are put into the fake before
// connecting, even where the index does not lead to it.
struct FailedConnect {
  const char* name;
  WPARAM index;
  int32_t openResult;
  WORD bits;           // of the format the driver reports
  int expectedCloses;  // an opened driver is closed again
};

class ConnectFailure : public CaptureWindowTest,
                       public testing::WithParamInterface<FailedConnect> {};

// A failed connect must leave the window as if none had been tried: each message that needs a
// driver is refused, no file appears and the fake sees no grab.
TEST_P(ConnectFailure, LeavesNoDriverConnected) {
  fake_->openResult = GetParam().openResult;
  fake_->format.biBitCount = GetParam().bits;
  EXPECT_FALSE(Send(WM_CAP_DRIVER_CONNECT, GetParam().index));
  EXPECT_EQ(fake_->closes, GetParam().expectedCloses);
  EXPECT_FALSE(Status());
  CAPDRIVERCAPS caps{};
  EXPECT_FALSE(Send(WM_CAP_DRIVER_GET_CAPS, sizeof caps, &caps));
  EXPECT_FALSE(Send(WM_CAP_GRAB_FRAME));
  EXPECT_FALSE(Send(WM_CAP_SET_PREVIEW, TRUE));
  EXPECT_FALSE(Send(WM_CAP_DLG_VIDEOSOURCE));
  EXPECT_FALSE(Send(WM_CAP_DRIVER_DISCONNECT));
  const std::string path = (folder_.path() / "never.bmp").string();
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(fake_->grabs, 0);
}

// A close is expected just in the last case: 12 bits is no usable depth, but that shows only once
// the driver is open and has reported its format. In the third case the open itself fails, so
// there is nothing to close.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectFailure,
                         testing::Values(FailedConnect{"IndexWithoutDriver", 1, 1, 24, 0},
                                         FailedConnect{"IndexBeyondTheList", 10, 1, 24, 0},
                                         FailedConnect{"DriverDoesNotOpen", kFakeIndex, 0, 24, 0},
                                         FailedConnect{"FormatNotUsable", kFakeIndex, 1, 12, 1}),
                         [](const testing::TestParamInfo<FailedConnect>& info) {
                           // gtest builds the test's name from this, so each case needs a unique
                           // name of letters, digits or underscores.
                           return info.param.name;
                         });

// The second disconnect has to fail without reaching the driver, which is why the count of closes
// stays at 1.
TEST_F(CaptureWindowTest, DisconnectClosesTheDriverOnce) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_DRIVER_DISCONNECT));
  EXPECT_EQ(fake_->closes, 1);
  EXPECT_FALSE(Send(WM_CAP_DRIVER_DISCONNECT));
  EXPECT_EQ(fake_->closes, 1);
  EXPECT_FALSE(Status());
}

// Naming the connected index again is no shortcut: the driver is closed and opened afresh, and two
// opens less one close leave it open once.
TEST_F(CaptureWindowTest, ConnectingAgainClosesTheDriverFirst) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  EXPECT_EQ(fake_->opens, 2);
  EXPECT_EQ(fake_->closes, 1);
}

// The preview is left running on purpose, so the window has both a live preview and an open driver
// to give up when it goes.
TEST_F(CaptureWindowTest, DestroyingTheWindowClosesTheDriver) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  DestroyWindow(window_);
  EXPECT_EQ(fake_->closes, 1);
}

TEST_F(CaptureWindowTest, VideoFormatComesWithItsGreyTable) {
  fake_->format = FrameHeader(5, 3, 8);
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  // 40 bytes of header and 256 entries of 4 bytes make 1064.
  const size_t size = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  // A null record with size 0 just asks how large the record is.
  ASSERT_EQ(static_cast<size_t>(Send(WM_CAP_GET_VIDEOFORMAT, 0, static_cast<void*>(nullptr))),
            size);
  // Four spare bytes after the record show, in the last check, whether the window writes past the
  // size it was given.
  std::vector<uint8_t> record(size + 4, 0xAA);
  ASSERT_EQ(static_cast<size_t>(Send(WM_CAP_GET_VIDEOFORMAT, size, record.data())), size);
  BITMAPINFOHEADER header;
  std::memcpy(&header, record.data(), sizeof header);
  EXPECT_EQ(header.biWidth, 5);
  EXPECT_EQ(header.biSizeImage, 24u);  // rows of 8 bytes
  EXPECT_EQ(header.biClrUsed, 256u);
  for (int i = 0; i < 256; ++i) {
    RGBQUAD q;
    std::memcpy(&q, record.data() + sizeof header + 4 * i, 4);
    ASSERT_TRUE(q.rgbRed == i && q.rgbGreen == i && q.rgbBlue == i && q.rgbReserved == 0) << i;
  }
  EXPECT_EQ(record[size], 0xAA);
}

TEST_F(CaptureWindowTest, AcceptedFormatIsWhatFramesAreTakenIn) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  const BITMAPINFOHEADER wanted = FrameHeader(20, 10, 16);
  ASSERT_TRUE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof wanted, &wanted));
  auto status = Status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->uiImageWidth, 20u);
  EXPECT_EQ(status->uiImageHeight, 10u);
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  // 20 pixels of 16 bits fill 40 bytes, already a multiple of 4, and 10 such rows make 400.
  EXPECT_EQ(fake_->lastGrabSize, 400u);

  // Refused by the driver, and not a frame format at all: nothing changes.
  const BITMAPINFOHEADER refused = FrameHeader(800, 600, 16);
  EXPECT_FALSE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof refused, &refused));
  const BITMAPINFOHEADER odd = FrameHeader(20, 10, 12);
  EXPECT_FALSE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof odd, &odd));
  // The fake would have stored a 12-bit header, since it checks no depth, so finding 16 here shows
  // that the refused format did not stay in the driver.
  EXPECT_EQ(fake_->format.biBitCount, 16);
  // A record even one byte shorter than the header is refused, although its contents were accepted
  // above.
  EXPECT_FALSE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof wanted - 1, &wanted));
  status = Status();
  EXPECT_EQ(status->uiImageWidth, 20u);
}

// A dialog result of 0 or more counts as shown and -1 as not shown. The fake's caps deny a format
// dialog, yet the message must still reach the driver, so both dialogs are counted once.
TEST_F(CaptureWindowTest, DialogsGetTheWindowAndReportWhetherTheyShowed) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  fake_->dialogResult = 0;  // cancelled still counts as shown
  EXPECT_TRUE(Send(WM_CAP_DLG_VIDEOSOURCE));
  EXPECT_EQ(fake_->lastDialogParent, window_);
  fake_->dialogResult = -1;
  EXPECT_FALSE(Send(WM_CAP_DLG_VIDEOFORMAT));
  EXPECT_EQ(fake_->sourceDialogs, 1);
  EXPECT_EQ(fake_->formatDialogs, 1);
}

TEST_F(CaptureWindowTest, FormatDialogPausesThePreviewAndItsFormatIsTakenUp) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  ASSERT_TRUE(Send(WM_CAP_SET_PREVIEW, TRUE));
  // Starts as true so that the test fails if the hook does not run.
  bool liveDuringDialog = true;
  // The hook stands in for a user choosing another format while the dialog is open. It changes the
  // fake's format directly, without telling the window, so the new size can reach the status
  // record only if the window asks the driver again afterwards.
  fake_->inDialog = [&](HWND) {
    liveDuringDialog = Status()->fLiveWindow;
    fake_->format = FrameHeader(32, 24, 8);
  };
  ASSERT_TRUE(Send(WM_CAP_DLG_VIDEOFORMAT));
  EXPECT_FALSE(liveDuringDialog);
  const auto status = Status();
  EXPECT_TRUE(status->fLiveWindow);
  EXPECT_EQ(status->uiImageWidth, 32u);
  EXPECT_EQ(status->uiImageHeight, 24u);
  // The frame taken before was of the old format: there is none to save until the next grab.
  const std::string path = (folder_.path() / "after-dialog.bmp").string();
  EXPECT_FALSE(Send(WM_CAP_FILE_SAVEDIB, 0, path.c_str()));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  // Rows of 32 bytes need no padding, so the buffer handed to the driver is 768 bytes.
  EXPECT_EQ(fake_->lastGrabSize, 32u * 24u);
  EXPECT_TRUE(Send(WM_CAP_FILE_SAVEDIB, 0, path.c_str()));
}

// While the driver's own code or a frame callback is on the stack, closing the driver would pull
// it from under the running call, so both connect and disconnect are refused until that call
// returns.
TEST_F(CaptureWindowTest, DriverStaysWhileItsDialogOrFrameCallbackRuns) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  BOOL disconnected = TRUE;
  BOOL connected = TRUE;
  fake_->inDialog = [&](HWND parent) {
    disconnected = static_cast<BOOL>(SendMessageA(parent, WM_CAP_DRIVER_DISCONNECT, 0, 0));
    connected = static_cast<BOOL>(SendMessageA(parent, WM_CAP_DRIVER_CONNECT, kFakeIndex, 0));
  };
  ASSERT_TRUE(Send(WM_CAP_DLG_VIDEOSOURCE));
  EXPECT_FALSE(disconnected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(fake_->closes, 0);

  static BOOL s_disconnectedInCallback = TRUE;
  // The plus sign turns the lambda into a plain function pointer. That works only without
  // captures, so the result goes into a static.
  ASSERT_TRUE(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<void*>(+[](HWND w, VIDEOHDR*) {
                     s_disconnectedInCallback =
                         static_cast<BOOL>(SendMessageA(w, WM_CAP_DRIVER_DISCONNECT, 0, 0));
                     return LRESULT{1};
                   })));
  ASSERT_TRUE(Send(WM_CAP_GRAB_FRAME));
  EXPECT_FALSE(s_disconnectedInCallback);
  // The refusal lasts no longer than the call: once the grab is over, the same message succeeds.
  EXPECT_TRUE(Send(WM_CAP_DRIVER_DISCONNECT));
}

TEST_F(CaptureWindowTest, WindowDestroyedInsideADialogClosesTheDriverAfterIt) {
  ASSERT_TRUE(Send(WM_CAP_DRIVER_CONNECT, kFakeIndex));
  // -1 is a count the fake cannot report, so a hook that did not run is told apart from one that
  // saw no close.
  int closesInDialog = -1;
  fake_->inDialog = [&](HWND parent) {
    DestroyWindow(parent);
    closesInDialog = fake_->closes;
  };
  // The result is left unchecked, because the window is gone by the time the call returns; what
  // counts is that the close waited for the dialog to end.
  Send(WM_CAP_DLG_VIDEOSOURCE);
  EXPECT_EQ(closesInDialog, 0);
  EXPECT_EQ(fake_->closes, 1);
  EXPECT_FALSE(IsWindow(window_));
}

// No driver is connected here: the value belongs to the window.
TEST_F(CaptureWindowTest, UserDataIsKept) {
  EXPECT_TRUE(Send(WM_CAP_SET_USER_DATA, 0, LPARAM{0x1234}));
  EXPECT_EQ(Send(WM_CAP_GET_USER_DATA), 0x1234);
}

}  // namespace
}  // namespace lumo::vfw_test
