// The main window driven as a user drives it: by its buttons and the preview box, with a test
// camera behind the capture window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/memory.h"
#include "platform/base/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/responders.h"
#include "platform/ui/simulated_input.h"
#include "platform/ui/window.h"
#include "platform/ui/window_picture.h"
#include "platform/vfw/vfw.h"
#include "tests/support/scoped_env.h"
#include "twain/main_window.h"
#include "twain/tests/packed_dib_builder.h"
#include "twain/tests/shown_boxes.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

// Gives an empty string when the control does not exist, as the buffer starts zeroed, and cuts
// texts after 255 characters.
std::string Text(HWND window, int id) {
  char text[256] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// Turns screen coordinates into the parent's client coordinates. A null source window means the
// screen, and the RECT is passed as its two corner points, hence the count of 2.
RECT ChildRect(HWND parent, int id) {
  RECT rect{};
  const HWND child = GetDlgItem(parent, id);
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Walks the direct children in z-order and finds the box by its window class; null if none
// matches.
HWND PreviewBox(HWND window) {
  for (HWND w = GetWindow(window, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (std::string(name) == "OKR_FRAMEVIEW32") return w;
  }
  return nullptr;
}

// A failed request marks the test as failed but still returns the status, so callers need no check
// of their own.
CAPSTATUS LiveStatus(HWND window) {
  CAPSTATUS status{};
  EXPECT_TRUE(SendDlgItemMessageA(window, kLiveWindowId, WM_CAP_GET_STATUS, sizeof status,
                                  reinterpret_cast<LPARAM>(&status)));
  return status;
}

// Completes a native transfer as an application does and frees the block after copying it. Some
// tests ignore the bytes and call it only so that the source sees its picture taken. gtest's
// ASSERT cannot be used in a function that returns a value, so the null handle is tested by hand.
std::vector<uint8_t> NativeTransfer(TwainApplication& app) {
  TW_HANDLE handle = nullptr;
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  if (handle == nullptr) return {};
  std::vector<uint8_t> bytes(GlobalSize(handle));
  std::memcpy(bytes.data(), GlobalLock(handle), bytes.size());
  GlobalUnlock(handle);
  GlobalFree(handle);
  return bytes;
}

class MainWindowTest : public testing::Test {
 protected:
  // Leaves the source enabled with its window up. A fatal failure here keeps the test body from
  // running with a null window.
  void SetUp() override {
    app_.Reach(5);
    window_ = app_.SourceWindow();
    ASSERT_NE(window_, nullptr);
  }

  // A reference into the application's own camera record, so tests can both count calls and
  // prepare the next result through it.
  TestCameraState& camera() { return app_.cameras()[TestCamera::kFamily]; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(window_, id)) != FALSE; }

  // The live video's timer runs only when a test moves the clock: a preview frame taken while a
  // test pumps messages would count as one of its grabs.
  lumo::base::TestClock clock_{5000, SYSTEMTIME{1998, 2, 0, 12, 11, 48, 55, 0}};
  // Declared before the application, so it exists before the source starts and outlasts its
  // teardown.
  ShownBoxes boxes_;
  TwainApplication app_;
  HWND window_ = nullptr;
};

TEST_F(MainWindowTest, StartsLiveWithNoPictureYet) {
  char title[64] = {};
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Orvik Vistrel");
  EXPECT_EQ(Text(window_, kDriverText), kFamilyCamera);
  EXPECT_EQ(Text(window_, kPictureText), "Not yet capture");
  EXPECT_EQ(Text(window_, kStatusText), "Capture Enable");
  EXPECT_FALSE(Enabled(kTransferButton));
  for (int id : {kTakePictureButton, kQuitButton, kVideoFormatButton, kVideoSourceButton,
                 kCaptureDeviceButton, kLiveButton}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
  EXPECT_FALSE(Visible(kProgressBar));
  EXPECT_EQ(GetFocus(), GetDlgItem(window_, kTakePictureButton));
  EXPECT_TRUE(boxes_.boxes().empty());

  // The 160 x 120 live picture sits centred in its box; the preview box in the picture room.
  const CAPSTATUS status = LiveStatus(window_);
  EXPECT_TRUE(status.fLiveWindow);
  EXPECT_TRUE(status.fScale);
  const RECT live = ChildRect(window_, kLiveWindowId);
  // The box's centre is (103, 77): 23 + 160 / 2 and 17 + 120 / 2. The refit in the size dialog
  // test keeps the same point.
  EXPECT_EQ(live.left, 23);
  EXPECT_EQ(live.top, 17);
  EXPECT_EQ(live.right - live.left, 160);
  EXPECT_EQ(live.bottom - live.top, 120);
  const RECT take = ChildRect(window_, kTakePictureButton);
  EXPECT_EQ(take.left, 55);
  EXPECT_EQ(take.top, 199);
  EXPECT_EQ(take.right - take.left, 40);

  RECT client{};
  GetClientRect(window_, &client);
  // Room for a 320 x 240 preview with the 49 x 37 that the box adds around its picture, plus the
  // space beside and below it: 570 x 307 in all.
  EXPECT_EQ(client.right, 320 + 49 + 201);
  EXPECT_EQ(client.bottom, 240 + 37 + 30);
  const RECT status_text = ChildRect(window_, kStatusText);
  EXPECT_EQ(status_text.left, client.right - 335);
  EXPECT_EQ(status_text.top, client.bottom - 20);

  // A tool tip for every button.
  HWND tooltip = nullptr;
  // The tip window is no child but a top-level window owned by the main one, so the search runs
  // over the main window's siblings and compares the owner.
  for (HWND w = GetWindow(window_, GW_HWNDFIRST); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (std::string(name) == TOOLTIPS_CLASSA && GetWindow(w, GW_OWNER) == window_) tooltip = w;
  }
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 11);
}

TEST_F(MainWindowTest, TakingAPictureShowsItsSizeAndEnablesTransfer) {
  ASSERT_TRUE(app_.SetPictureFormat(160, 120, 24, 5));
  // Counted from here, because starting up may already have used the camera.
  const int grabs = camera().grabs;
  app_.Press(kTakePictureButton);
  EXPECT_EQ(camera().grabs, grabs + 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(Text(window_, kPictureText), "(0,0)-(159,119)=160x120");
  EXPECT_TRUE(Enabled(kTransferButton));
  // The grab stopped the live video; it runs again.
  EXPECT_TRUE(LiveStatus(window_).fLiveWindow);
  // Shown 1:1, centred in the room of a 320 x 240 preview.
  RECT box{};
  GetWindowRect(PreviewBox(window_), &box);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
  // The room for a full preview starts at (196, 5). This picture is 160 narrower and 120 lower,
  // and half of each, 80 and 60, gives (276, 65).
  EXPECT_EQ(box.left, 276);
  EXPECT_EQ(box.top, 65);
  EXPECT_EQ(box.right - box.left, 160 + 49);
  EXPECT_EQ(box.bottom - box.top, 120 + 37);

  app_.Press(kTransferButton);
  EXPECT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(NativeTransfer(app_), MakePackedDib(160, 120, 24, 5));
}

// Each grab halts the live video. Afterwards it must return to what the live button says, not
// simply be switched on.
TEST_F(MainWindowTest, WithLiveOffTheLiveWindowStaysFrozenAfterAPicture) {
  app_.Press(kLiveButton);
  EXPECT_FALSE(LiveStatus(window_).fLiveWindow);
  app_.Press(kTakePictureButton);
  EXPECT_TRUE(Enabled(kTransferButton));
  EXPECT_FALSE(LiveStatus(window_).fLiveWindow);
  app_.Press(kLiveButton);
  EXPECT_TRUE(LiveStatus(window_).fLiveWindow);
}

TEST_F(MainWindowTest, TransferShowsItsLookUntilTheApplicationHasThePicture) {
  app_.Press(kTakePictureButton);
  app_.Press(kTransferButton);
  for (int id : {kTakePictureButton, kTransferButton, kQuitButton, kLiveButton}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_EQ(Text(window_, kStatusText), "Transfering...");
  EXPECT_TRUE(Visible(kProgressBar));
  EXPECT_FALSE(Visible(kPictureText));
  ASSERT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});

  // The fetch itself ends the busy look; no ENDXFER is needed for the buttons to come back.
  NativeTransfer(app_);
  for (int id : {kTakePictureButton, kTransferButton, kQuitButton, kLiveButton}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
  EXPECT_EQ(Text(window_, kStatusText), "Capture Enable");
  EXPECT_FALSE(Visible(kProgressBar));
  EXPECT_TRUE(Visible(kPictureText));
  EXPECT_EQ(GetFocus(), GetDlgItem(window_, kTakePictureButton));
}

TEST_F(MainWindowTest, SixteenBitPicturesAreTransferredAsTwentyFourBits) {
  ASSERT_TRUE(app_.DeliverPicture(6, 2, 16, 1));
  const std::vector<uint8_t> image = NativeTransfer(app_);
  // Six pixels of 3 bytes make 18, padded to 20, and two such rows follow the 40-byte header.
  ASSERT_EQ(image.size(), 40u + 2 * 20);
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biSizeImage, 40u);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      // Joins the two bytes, low one first, into a value with five bits each for blue, green and
      // red from the bottom up. Each part moves up by three bits, so a full 31 becomes 248 and not
      // 255.
      const unsigned v = PictureByte(x * 2, y, 1) | (PictureByte(x * 2 + 1, y, 1) << 8);
      const uint8_t* pixel = image.data() + 40 + y * 20 + x * 3;
      EXPECT_EQ(pixel[0], (v & 0x1F) << 3);
      EXPECT_EQ(pixel[1], ((v >> 5) & 0x1F) << 3);
      EXPECT_EQ(pixel[2], ((v >> 10) & 0x1F) << 3);
    }
  }
}

TEST_F(MainWindowTest, AFailedGrabIsReportedAndKeepsTheLastPicture) {
  ASSERT_TRUE(app_.SetPictureFormat(160, 120, 24, 2));
  app_.Press(kTakePictureButton);
  // Set only after a good picture exists, so there is something the failure could lose.
  camera().grabResult = 0;
  app_.Press(kTakePictureButton);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Capturing is faulted.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "ERROR - Lumo TWAIN_32");
  EXPECT_EQ(boxes_.boxes()[0].type, MB_OK);
  // The earlier picture is still the one transferred.
  app_.Press(kTransferButton);
  ASSERT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(NativeTransfer(app_), MakePackedDib(160, 120, 24, 2));
}

TEST_F(MainWindowTest, QuitAsksFirstWhileThePictureIsNotTransferred) {
  app_.Press(kTakePictureButton);
  // After No nothing may have happened: no request goes out and the camera stays open. Only Yes
  // closes the camera and sends the request.
  boxes_.set_answer(IDNO);
  app_.Press(kQuitButton);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "This picture is not Transfer. Quit?");
  EXPECT_EQ(boxes_.boxes()[0].caption, "Lumo Twain_32");
  EXPECT_EQ(boxes_.boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(app_.ProcessEvents().empty());
  EXPECT_EQ(camera().closes, 0);

  boxes_.set_answer(IDYES);
  app_.Press(kQuitButton);
  EXPECT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(camera().closes, 1);
  // The window stays until the application closes the source.
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(MainWindowTest, QuitAfterTheTransferAndTheCloseBoxDoNotAsk) {
  ASSERT_TRUE(app_.DeliverPicture(20, 10, 24));
  NativeTransfer(app_);
  app_.Press(kQuitButton);
  EXPECT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(MainWindowTest, TheCloseBoxNeverAsks) {
  app_.Press(kTakePictureButton);
  // The picture is still untransferred, which would make Quit ask; the close box closes the camera
  // and sends the request without a question.
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(camera().closes, 1);
}

TEST_F(MainWindowTest, SizeDialogRefitsTheLiveWindowAndColoursOpensTheSourceDialog) {
  // The format the camera takes on when its dialog is opened. The live window then grows to 176 x
  // 132 and stays centred: 15 + 88 = 103 and 11 + 66 = 77.
  camera().dialogFormat = TestPictureFormat(320, 240, 24, 0);
  app_.Press(kVideoFormatButton);
  EXPECT_EQ(camera().formatDialogs, 1);
  const RECT live = ChildRect(window_, kLiveWindowId);
  EXPECT_EQ(live.left, 15);
  EXPECT_EQ(live.top, 11);
  EXPECT_EQ(live.right - live.left, 176);
  EXPECT_EQ(live.bottom - live.top, 132);
  app_.Press(kVideoSourceButton);
  EXPECT_EQ(camera().sourceDialogs, 1);
}

TEST(MainWindowEnd, ClosingTheSourceReleasesTheCameraAndRemembersTheDriver) {
  lumo::test::ScopedLumoHome home;
  TwainApplication app("LF");
  app.Reach(5);
  const HWND window = app.SourceWindow();
  EXPECT_EQ(Text(window, kDriverText), kListedCamera);
  app.Press(kTakePictureButton);
  app.CloseSource();
  EXPECT_FALSE(IsWindow(window));
  TestCameraState& listed = app.cameras()[TestCamera::kListed];
  // Each open needs its close; comparing the two leaves open how often the source opened the
  // driver.
  EXPECT_EQ(listed.closes, listed.opens);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvik\\Lumo\\TWAIN_32", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char name[128] = {};
  DWORD size = sizeof name;
  EXPECT_EQ(RegQueryValueExA(key, "CaptureDevice", nullptr, nullptr, reinterpret_cast<BYTE*>(name),
                             &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(name, kListedCamera);
}

struct OpenedDialog {
  std::string caption;
  std::string text;  // of the about box's text field
};

// Answers a modal dialog in the user's place. The texts are read before EndDialog, while the
// controls still exist, and go into the vector passed as context.
void CloseWithCancel(HWND dialog, void* context) {
  auto* opened = static_cast<std::vector<OpenedDialog>*>(context);
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  char text[1024] = {};
  GetDlgItemTextA(dialog, 1021, text, sizeof text);
  opened->push_back({caption, text});
  EndDialog(dialog, IDCANCEL);
}

TEST_F(MainWindowTest, QuitWithShiftCtrlAltOpensTheAboutBoxInstead) {
  // An untransferred picture would make an ordinary Quit ask, so the empty box list below shows
  // that the about box took its place.
  app_.Press(kTakePictureButton);
  std::vector<OpenedDialog> opened;
  ui::SetModalDialogHandler(CloseWithCancel, &opened);
  // The keys must be down when the button is pressed and are let go right after, so that later
  // input is not taken as a combination.
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) ui::SetKeyDown(key, true);
  app_.Press(kQuitButton);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) ui::SetKeyDown(key, false);
  ui::SetModalDialogHandler(nullptr, nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].caption, "Orvik TZ-RV417 TWAIN_32");
  EXPECT_NE(opened[0].text.find("~captemp.tmp"), std::string::npos);
  EXPECT_NE(opened[0].text.find("Live Rate : 100 "), std::string::npos);
  // No question and no request to close.
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_TRUE(app_.ProcessEvents().empty());
}

TEST_F(MainWindowTest, SelfTimerOnTurnsTheShutterIntoTheCountdownButton) {
  app_.Press(kSelfTimerButton);
  EXPECT_NE(SendDlgItemMessageA(window_, kSelfTimerButton, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(window_, kTakePictureButton));
  const int grabs = camera().grabs;
  app_.Press(kTakePictureButton);
  // Counting down: only the shutter, which cancels, stays usable.
  EXPECT_TRUE(Enabled(kTakePictureButton));
  for (int id : {kTransferButton, kQuitButton, kLiveButton, kSelfTimerButton}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  // The second press cancels the countdown. The test never moves the clock, so the timer cannot
  // run out in between and the count of grabs stays.
  app_.Press(kTakePictureButton);
  EXPECT_EQ(camera().grabs, grabs);
  EXPECT_TRUE(Enabled(kQuitButton));
  EXPECT_FALSE(Enabled(kTransferButton));  // still no picture
  EXPECT_EQ(Text(window_, kStatusText), "Capture Enable");
}

TEST_F(MainWindowTest, SoundReactionKeepsItsSettingsButtonDisabledThroughATransfer) {
  app_.Press(kSoundReactionButton);
  EXPECT_FALSE(Enabled(kSoundSettingsButton));
  app_.Press(kTakePictureButton);
  app_.Press(kTransferButton);
  ASSERT_EQ(app_.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  NativeTransfer(app_);
  EXPECT_TRUE(Enabled(kQuitButton));
  // The end of a transfer enables the buttons again, but this one has to follow the sound
  // reaction, which is still on.
  EXPECT_FALSE(Enabled(kSoundSettingsButton));
  app_.Press(kSoundReactionButton);
  EXPECT_TRUE(Enabled(kSoundSettingsButton));
}

TEST_F(MainWindowTest, ALoudNoiseThenQuietTakesOnePicture) {
  app_.Press(kSoundReactionButton);
  const int grabs = camera().grabs;
  SendMessageA(window_, WM_USER + 100, 101, 0);  // quiet without loud first: nothing
  app_.ProcessEvents();
  EXPECT_EQ(camera().grabs, grabs);
  SendMessageA(window_, WM_USER + 100, 100, 0);
  SendMessageA(window_, WM_USER + 100, 101, 0);
  // Messages are pumped before counting, so a grab that waits in the queue is included.
  app_.ProcessEvents();
  EXPECT_EQ(camera().grabs, grabs + 1);
  EXPECT_TRUE(Enabled(kTransferButton));
}

// A large picture on a small screen is shown at half size; what the user selects in the box is
// doubled back into the picture, in the text and in the transfer.
TEST(MainWindowHalfSize, SelectionInTheHalvedPreviewIsDoubledBack) {
  // Sets the size back even when an ASSERT leaves the test early. It is declared before the
  // application, so the screen changes back only after the application is gone.
  struct SmallScreen {
    SmallScreen() { ui::SetScreenSize(800, 600); }
    ~SmallScreen() { ui::SetScreenSize(1024, 768); }
  } screen;
  ShownBoxes boxes;
  TwainApplication app;
  app.Reach(5);
  const HWND window = app.SourceWindow();
  ASSERT_TRUE(app.SetPictureFormat(640, 480, 24, 3));
  app.Press(kTakePictureButton);
  EXPECT_EQ(Text(window, kPictureText), "(0,0)-(639,479)=640x480");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320 + 49 + 201);

  // The user drags a selection from (10, 10) to (19, 19) of the box.
  const HWND box = PreviewBox(window);
  ASSERT_NE(box, nullptr);
  // The picture begins 32 pixels right and 20 down from the box's corner. The points are then
  // turned into screen coordinates, which the simulated mouse uses.
  POINT from{32 + 10, 20 + 10}, to{32 + 19, 20 + 19};
  ClientToScreen(box, &from);
  ClientToScreen(box, &to);
  app.ProcessEvents();  // the box paints its new picture first: a repaint ends a drag
  ui::SimulateMouseMove(from.x, from.y);
  ui::SimulateMouseButton(ui::MouseButton::kLeft, true);
  app.ProcessEvents();
  ui::SimulateMouseMove(to.x, to.y);
  ui::SimulateMouseButton(ui::MouseButton::kLeft, false);
  app.ProcessEvents();
  // Every preview pixel covers two picture pixels each way: 10 becomes 20, and the inclusive end
  // 19 becomes 19 * 2 + 1 = 39.
  EXPECT_EQ(Text(window, kPictureText), "(20,20)-(39,39)=20x20");

  app.Press(kTransferButton);
  ASSERT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
  const std::vector<uint8_t> image = NativeTransfer(app);
  // A row of 20 pixels takes 60 bytes, already a multiple of 4, so there is no padding.
  ASSERT_EQ(image.size(), 40u + 20 * 60);
  const std::vector<uint8_t> picture = MakePackedDib(640, 480, 24, 3);
  const uint32_t row = RowBytes(640, 24);
  for (uint32_t y = 0; y < 20; ++y) {  // output rows, bottom first: picture rows 39 up to 20
    // Bitmaps store the bottom row first, so picture row r is stored as row 479 - r. For y = 0
    // that is row 39 at 440, for y = 19 row 20 at 459; the 20 * 3 skips the columns left of the
    // selection.
    const uint8_t* source = picture.data() + 40 + (479 - 39 + y) * row + 20 * 3;
    EXPECT_TRUE(std::equal(source, source + 60, image.data() + 40 + y * 60)) << y;
  }
}

// The user gets one message and the application a request to close, since closing the source is
// the application's part even when the start has failed.
TEST(MainWindowStart, WithoutAnAcceptedDriverTheSourceAsksToBeClosed) {
  ShownBoxes boxes;
  TwainApplication app("O");
  app.Reach(4);
  app.Enable(true);
  EXPECT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Capture device is not found.");
  EXPECT_EQ(boxes.boxes()[0].caption, "ERROR - Lumo TWAIN_32");
  EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONHAND);
}

TEST(MainWindowStart, ADriverThatDoesNotOpenIsReported) {
  ShownBoxes boxes;
  TwainApplication app;
  // Set before the source is started, so its first attempt to open the driver already fails.
  app.cameras()[TestCamera::kFamily].openResult = 0;
  app.Reach(4);
  app.Enable(true);
  EXPECT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Cannot use capture device.");
  EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONHAND);
  // Taking a picture without a capture window fails plainly.
  boxes.clear();
  app.Press(kTakePictureButton);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Capturing is faulted.");
}

// The picture for the notes: the window after a picture was taken.
TEST(MainWindowPicture, SavesTheWindowAsAPicture) {
  // The variable lets a caller keep the image; otherwise it goes into the test's folder. Only the
  // saving is checked, not what the image shows.
  const char* out = std::getenv("LUMO32_WINDOW_PNG");
  lumo::test::TempDir folder;
  const std::string path = out != nullptr ? out : (folder.path() / "window.png").string();
  TwainApplication app;
  app.Reach(5);
  ASSERT_TRUE(app.SetPictureFormat(320, 240, 24, 0));
  app.Press(kTakePictureButton);
  EXPECT_TRUE(ui::SaveWindowPng(app.SourceWindow(), path));
}

}  // namespace
}  // namespace lumo::twain::test
