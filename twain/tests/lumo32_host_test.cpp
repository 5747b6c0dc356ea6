// Lumo32 under a TWAIN application as they are written on Linux (linux_twain_host.h): a TWAIN 2
// application that never pumps, behind a source manager that is no library called
// TWAIN_32.DLL. The user works the source's window from a thread of their own while the
// application's thread waits for its callback; the application's thread owns no window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/registry.h"
#include "platform/base/threads.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "platform/vfw/vfw.h"
#include "tests/support/scoped_env.h"
#include "tests/support/staged_library.h"
#include "twain/main_window.h"
#include "twain/tests/linux_twain_host.h"
#include "twain/tests/packed_dib_builder.h"
#include "twain/tests/test_cameras.h"
#include "twain/tests/window_user.h"

namespace lumo::twain::test {
namespace {

std::string OutsideManagerPath() {
  return (lumo::test::StageDir() / "lib/lumo/twain-tests/libtwaindsm.so").string();
}

BOOL NoteWindow(HWND, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool ThisThreadOwnsAWindow() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), NoteWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lumo32.ds as a manager loads it: its DS_Entry, null (and the test failed) when it is missing.
DSENTRYPROC EntryOf(const lumo::test::StagedLibrary& library) {
  DSENTRYPROC entry = nullptr;
  library.Bind("DS_Entry", entry);
  return entry;
}

class LinuxHostTest : public testing::Test {
 protected:
  // `drivers` as TestCameras takes them.
  explicit LinuxHostTest(const char* drivers = "F") : cameras_(drivers) {}

  void SetUp() override {
    ASSERT_TRUE(host_.loaded());
    // Nothing of the manager is global: the source can reach it only through its entry point.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "DSM_Entry"), nullptr);
    EXPECT_NE(host_.application().SupportedGroups & DF_DSM2, 0u);
    ASSERT_EQ(host_.OpenSource(kLumo32Name), TWRC_SUCCESS);
    EXPECT_NE(host_.source().SupportedGroups & DF_DS2, 0u);
    ASSERT_FALSE(ThisThreadOwnsAWindow());
  }

  // Enables the source and finds its window, which runs on a thread other than this one.
  HWND Enable(bool show_ui) {
    EXPECT_EQ(host_.Enable(show_ui), TWRC_SUCCESS);
    const HWND window = FindWindowA(nullptr, kLumo32Name);
    EXPECT_NE(window, nullptr);
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    EXPECT_FALSE(ThisThreadOwnsAWindow());
    return window;
  }

  // The user takes and transfers a picture while this thread, the application's, blocks until
  // the callback brings MSG_XFERREADY.
  void UserDeliversPicture(HWND window, int width, int height, int bits, uint8_t seed) {
    std::thread user(
        [&] { EXPECT_TRUE(TakeAndTransfer(window, cameras_, width, height, bits, seed)); });
    EXPECT_TRUE(host_.WaitForNotification(MSG_XFERREADY));
    user.join();
  }

  std::vector<uint8_t> NativeTransfer() {
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(host_.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    if (handle == nullptr) return {};
    std::vector<uint8_t> bytes =
        LinuxTwainHost::PackedDibBytes(host_.manager().DSM_MemLock(handle));
    host_.manager().DSM_MemUnlock(handle);
    host_.manager().DSM_MemFree(handle);
    return bytes;
  }

  void EndTransfer() {
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(host_.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  }

  lumo::test::ScopedLumoHome home_;
  lumo::test::TempDir temp_;
  lumo::test::ScopedEnv tmpdir_{"TMPDIR", temp_.str().c_str()};
  TestCameras cameras_;
  LinuxTwainHost host_{OutsideManagerPath()};
};

TEST_F(LinuxHostTest, NativeTransferWhileTheApplicationBlocks) {
  ASSERT_EQ(host_.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
  const HWND window = Enable(true);
  EXPECT_TRUE(IsWindowVisible(window));
  UserDeliversPicture(window, 64, 48, 24, 3);

  TW_HANDLE handle = nullptr;
  ASSERT_EQ(host_.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  ASSERT_NE(handle, nullptr);
  // A Linux host takes the handle for the data and frees it with the C allocator.
  EXPECT_EQ(LinuxTwainHost::PackedDibBytes(handle), MakePackedDib(64, 48, 24, 3));
  std::free(handle);
  EndTransfer();

  // A second picture within the same enable.
  UserDeliversPicture(window, 30, 20, 8, 4);
  EXPECT_EQ(NativeTransfer(), MakePackedDib(30, 20, 8, 4));
  EndTransfer();
  EXPECT_EQ(host_.Disable(), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(host_.CloseSource(), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(LinuxHostTest, MemoryTransferInStrips) {
  ASSERT_EQ(host_.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
  EXPECT_EQ(host_.GetOneValue(ICAP_XFERMECH), TW_UINT32{TWSX_MEMORY});
  UserDeliversPicture(Enable(true), 200, 90, 8, 7);

  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(host_.Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  void* buffer = std::calloc(1, setup.MinBufSize);
  std::vector<uint8_t> received;
  TW_UINT16 result = TWRC_SUCCESS;
  int strips = 0;
  while (result == TWRC_SUCCESS && strips < 100) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {0, setup.MinBufSize, buffer};
    result = host_.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    received.insert(received.end(), bytes, bytes + xfer.BytesWritten);
    ++strips;
  }
  std::free(buffer);
  EXPECT_EQ(result, TWRC_XFERDONE);
  EXPECT_EQ(strips, 3 + 2);  // 40 rows of 200 bytes a strip, the empty one, the end
  EXPECT_EQ(received, TopDownRgbRows(200, 90, 8, 7));
  EndTransfer();
}

TEST_F(LinuxHostTest, FileTransferWritesTheChosenFile) {
  ASSERT_EQ(host_.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
  TW_SETUPFILEXFER setup{};
  const std::string file = temp_.str() + "/picture.bmp";
  std::memcpy(setup.FileName, file.c_str(), file.size() + 1);
  setup.Format = TWFF_BMP;
  ASSERT_EQ(host_.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  UserDeliversPicture(Enable(true), 33, 17, 24, 9);

  ASSERT_EQ(host_.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  const std::vector<uint8_t> dib = MakePackedDib(33, 17, 24, 9);
  const std::vector<uint8_t> bytes = FileBytes(file);
  ASSERT_EQ(bytes.size(), dib.size() + sizeof(BITMAPFILEHEADER));
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bytes.begin() + sizeof(BITMAPFILEHEADER)));
  EndTransfer();
}

TEST_F(LinuxHostTest, HiddenUserInterfaceKeepsAnsweringAndShowsOnTheNextEnable) {
  const HWND window = Enable(false);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  // Triplets still reach the source, on its window's thread, while it takes its picture.
  EXPECT_EQ(host_.GetOneValue(ICAP_XFERMECH), TW_UINT32{TWSX_NATIVE});
  EXPECT_EQ(host_.SetOneValue(ICAP_BITORDER, TWTY_UINT16, TWBO_LSBFIRST), TWRC_FAILURE);
  EXPECT_EQ(host_.SourceCondition(), TWCC_BADCAP);
  // Disabled, it takes none.
  EXPECT_EQ(host_.Disable(), TWRC_SUCCESS);

  // The window of the first enable serves the second, shown this time.
  EXPECT_EQ(Enable(true), window);
  EXPECT_TRUE(IsWindowVisible(window));
  UserDeliversPicture(window, 40, 30, 24, 1);
  EXPECT_EQ(NativeTransfer(), MakePackedDib(40, 30, 24, 1));
  EndTransfer();
}

TEST_F(LinuxHostTest, QuitReachesTheCallbackAndTheSourceOpensAgain) {
  const HWND window = Enable(true);
  std::thread user([&] { PressButton(window, kQuitButton); });
  EXPECT_TRUE(host_.WaitForNotification(MSG_CLOSEDSREQ));
  user.join();
  EXPECT_EQ(host_.CloseSource(), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(host_.TakeNotifications().empty());

  // Opened again, the source starts a window thread anew.
  ASSERT_EQ(host_.OpenSource(kLumo32Name), TWRC_SUCCESS);
  const HWND again = Enable(true);
  UserDeliversPicture(again, 16, 16, 24, 2);
  EXPECT_EQ(NativeTransfer(), MakePackedDib(16, 16, 24, 2));
  EndTransfer();
}

// The first callback registration, whose RefCon is a number, brings the notifications alike.
TEST_F(LinuxHostTest, FirstCallbackFormBringsTheNotificationsToo) {
  ASSERT_EQ(host_.CloseSource(), TWRC_SUCCESS);
  ASSERT_EQ(host_.OpenSource(kLumo32Name, LinuxTwainHost::CallbackKind::kCallback), TWRC_SUCCESS);
  const HWND window = Enable(true);
  UserDeliversPicture(window, 24, 12, 24, 5);
  EXPECT_EQ(NativeTransfer(), MakePackedDib(24, 12, 24, 5));
  EndTransfer();
  std::thread user([&] { PressButton(window, kQuitButton); });
  EXPECT_TRUE(host_.WaitForNotification(MSG_CLOSEDSREQ));
  user.join();
  EXPECT_TRUE(host_.TakeNotifications().empty());
}

TEST_F(LinuxHostTest, ContainersComeFromTheApplicationAndAnswersGoBackThroughTheManager) {
  TW_CAPABILITY supported{CAP_SUPPORTEDCAPS, 0, nullptr};
  ASSERT_EQ(host_.Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &supported), TWRC_SUCCESS);
  ASSERT_EQ(+supported.ConType, TWON_ARRAY);
  TW_ARRAY array;
  std::memcpy(&array, host_.manager().DSM_MemLock(supported.hContainer), sizeof array);
  host_.manager().DSM_MemUnlock(supported.hContainer);
  host_.manager().DSM_MemFree(supported.hContainer);
  EXPECT_EQ(+array.ItemType, TWTY_UINT16);
  EXPECT_EQ(+array.NumItems, 16u);

  // Set with containers of the application's own allocator, before and after the enable.
  EXPECT_EQ(host_.SetOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE), TWRC_SUCCESS);
  EXPECT_EQ(host_.SetOneValue(ICAP_COMPRESSION, TWTY_UINT16, 5), TWRC_FAILURE);
  EXPECT_EQ(host_.SourceCondition(), TWCC_BADCAP);
  Enable(false);
  EXPECT_EQ(host_.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
  EXPECT_EQ(host_.GetOneValue(ICAP_XFERMECH), TW_UINT32{TWSX_FILE});
  EXPECT_EQ(host_.SetOneValue(ICAP_BITORDER, TWTY_UINT16, TWBO_LSBFIRST), TWRC_FAILURE);
  EXPECT_EQ(host_.SourceCondition(), TWCC_BADCAP);
}

// The camera opens where its exposure is darkest, as after a dark room: a picture taken before
// the automatic exposure has climbed is black.
void StartDark() {
  constexpr DWORD kShutterMin = 10;  // the L1's
  constexpr DWORD kGainMin = 1000;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo", 0, nullptr, 0, 0, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : {std::pair{"Shutter", kShutterMin}, {"Gain", kGainMin}}) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  RegCloseKey(key);
}

// What the live window's driver delivers now; its 16-bit pictures are handed out as 24-bit.
BITMAPINFOHEADER LiveFormat(HWND source_window) {
  BITMAPINFOHEADER header{};
  SendDlgItemMessageA(source_window, kLiveWindowId, WM_CAP_GET_VIDEOFORMAT, sizeof header,
                      reinterpret_cast<LPARAM>(&header));
  if (header.biBitCount == 16) header.biBitCount = 24;
  return header;
}

// The pixels of a picture of the simulated camera's scene once its exposure has settled: lit,
// with a good spread of levels.
void ExpectSettledScene(const uint8_t* pixels, size_t bytes) {
  ASSERT_GT(bytes, 0u);
  const double mean = std::accumulate(pixels, pixels + bytes, 0.0) / static_cast<double>(bytes);
  EXPECT_GT(mean, 40.0) << "dark: taken before the exposure settled";
  EXPECT_LT(mean, 250.0) << "blown out";
  // 16-bit frames have 32 levels a colour.
  EXPECT_GE(std::set<uint8_t>(pixels, pixels + bytes).size(), 8u);
}

std::string MechanismName(const testing::TestParamInfo<TW_UINT16>& info) {
  switch (info.param) {
    case TWSX_NATIVE:
      return "Native";
    case TWSX_FILE:
      return "File";
    default:
      return "Memory";
  }
}

// The simulated camera through LUMO95.DRV, taken by the source without its window.
class UnattendedAcquisition : public LinuxHostTest, public testing::WithParamInterface<TW_UINT16> {
 protected:
  UnattendedAcquisition() : LinuxHostTest("C") {}

  // The packed DIB a native or file transfer hands over.
  void ExpectCameraPicture(const std::vector<uint8_t>& dib, const BITMAPINFOHEADER& live) {
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, live.biWidth);
    EXPECT_EQ(header.biHeight, live.biHeight);
    EXPECT_EQ(header.biBitCount, live.biBitCount);
    const size_t palette = header.biBitCount == 8 ? header.biClrUsed * sizeof(RGBQUAD) : 0;
    ASSERT_EQ(dib.size(), sizeof header + palette + header.biSizeImage);
    ExpectSettledScene(dib.data() + sizeof header + palette, header.biSizeImage);
  }

  std::vector<uint8_t> MemoryTransfer(size_t* bytes_per_row) {
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(host_.Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<uint8_t> buffer(setup.Preferred);
    std::vector<uint8_t> received;
    TW_UINT16 result = TWRC_SUCCESS;
    for (int strips = 0; result == TWRC_SUCCESS && strips < 1000; ++strips) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory = {0, setup.Preferred, buffer.data()};
      result = host_.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      received.insert(received.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
      if (xfer.BytesWritten > 0) *bytes_per_row = xfer.BytesPerRow;
    }
    EXPECT_EQ(result, TWRC_XFERDONE);
    return received;
  }
};

TEST_P(UnattendedAcquisition, TakesOneSettledPictureOfTheCameraAndAnnouncesIt) {
  StartDark();
  const TW_UINT16 mechanism = GetParam();
  ASSERT_EQ(host_.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, mechanism), TWRC_SUCCESS);
  const std::string file = temp_.str() + "/unattended.bmp";
  TW_SETUPFILEXFER setup{};
  std::memcpy(setup.FileName, file.c_str(), file.size() + 1);
  ASSERT_EQ(host_.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);

  const HWND window = Enable(false);
  ASSERT_TRUE(host_.WaitForNotification(MSG_XFERREADY));
  EXPECT_FALSE(IsWindowVisible(window));
  const BITMAPINFOHEADER live = LiveFormat(window);
  TW_IMAGEINFO info{};
  ASSERT_EQ(host_.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, live.biWidth);
  EXPECT_EQ(info.ImageLength, live.biHeight);
  EXPECT_EQ(info.BitsPerPixel, live.biBitCount);

  switch (mechanism) {
    case TWSX_NATIVE:
      ExpectCameraPicture(NativeTransfer(), live);
      break;
    case TWSX_FILE: {
      ASSERT_EQ(host_.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
      const std::vector<uint8_t> bytes = FileBytes(file);
      ASSERT_GT(bytes.size(), sizeof(BITMAPFILEHEADER));
      EXPECT_EQ(bytes[0], 'B');
      EXPECT_EQ(bytes[1], 'M');
      ExpectCameraPicture({bytes.begin() + sizeof(BITMAPFILEHEADER), bytes.end()}, live);
      break;
    }
    default: {
      size_t bytes_per_row = 0;
      const std::vector<uint8_t> rows = MemoryTransfer(&bytes_per_row);
      EXPECT_EQ(bytes_per_row, (live.biWidth * live.biBitCount / 8u + 3) & ~3u);
      EXPECT_EQ(rows.size(), bytes_per_row * static_cast<size_t>(live.biHeight));
      ExpectSettledScene(rows.data(), rows.size());
      break;
    }
  }
  EndTransfer();
  // One picture an enable, and nothing else.
  EXPECT_TRUE(host_.TakeNotifications().empty());
  EXPECT_EQ(host_.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(host_.CloseSource(), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(EachMechanism, UnattendedAcquisition,
                         testing::Values(TW_UINT16{TWSX_NATIVE}, TW_UINT16{TWSX_MEMORY},
                                         TW_UINT16{TWSX_FILE}),
                         MechanismName);

// The camera's own capture driver, with the camera pulled out by the test and plugged back for
// the next one.
class CameraPulledOut : public LinuxHostTest {
 protected:
  CameraPulledOut() : LinuxHostTest("C") {}
  void TearDown() override {
    if (pulled_) {
      EXPECT_GE(kernel::PlugCamera("sim:L1"), 0);
    }
  }
  void PullOut() {
    ASSERT_TRUE(kernel::BootKernel());
    kernel::UnplugAllCameras();
    pulled_ = true;
  }

 private:
  bool pulled_ = false;
};

// While the exposure climbs from a dark start, which takes many frames, the camera goes: the
// driver delivers its last frame again and again, and the application hears the request to
// close, not silence and not that old frame.
TEST_F(CameraPulledOut, WhileThePictureIsTakenAsksToBeClosed) {
  StartDark();
  Enable(false);
  PullOut();
  EXPECT_TRUE(host_.WaitForNotification(MSG_CLOSEDSREQ));
  EXPECT_TRUE(host_.TakeNotifications().empty());
  EXPECT_EQ(host_.CloseSource(), TWRC_SUCCESS);
}

// No camera on the bus: the application hears the request to close, not silence.
class UnattendedWithoutCamera : public CameraPulledOut {
 protected:
  void SetUp() override {
    PullOut();
    CameraPulledOut::SetUp();
  }
};

TEST_F(UnattendedWithoutCamera, AsksToBeClosed) {
  Enable(false);
  EXPECT_TRUE(host_.WaitForNotification(MSG_CLOSEDSREQ));
  TW_IMAGEINFO info{};
  EXPECT_EQ(host_.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(host_.SourceCondition(), TWCC_SEQERROR);
  // Once, and never a picture.
  EXPECT_TRUE(host_.TakeNotifications().empty());

  // Enabled again, the window that could not start asks again.
  EXPECT_EQ(host_.Disable(), TWRC_SUCCESS);
  Enable(false);
  EXPECT_TRUE(host_.WaitForNotification(MSG_CLOSEDSREQ));
  EXPECT_TRUE(host_.TakeNotifications().empty());
  EXPECT_EQ(host_.CloseSource(), TWRC_SUCCESS);
}

TW_UINT16 StubManagerEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
  return TWRC_SUCCESS;
}

// The manager on Linux asks each source it finds for its identity without an origin, and tells a
// TWAIN 2 source its entry point before it opens it.
TEST(Lumo32Entry, AnswersTheManagersBrowseAndTakesItsEntryPointOnlyBeforeOpening) {
  lumo::test::StagedLibrary library("twain_32/Lumo32.ds");
  const DSENTRYPROC entry = EntryOf(library);
  ASSERT_NE(entry, nullptr);
  TW_IDENTITY identity{};
  ASSERT_EQ(entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_STREQ(identity.ProductName, kLumo32Name);
  EXPECT_EQ(+identity.SupportedGroups, DF_DS2 | DG_CONTROL | DG_IMAGE);
  TW_STATUS status{};
  EXPECT_EQ(entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
  // A TWAIN 1.x application sees the identity it always saw.
  TW_IDENTITY application{};
  application.Id = 5;
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_EQ(+identity.SupportedGroups, DG_CONTROL | DG_IMAGE);

  const auto condition = [&] {
    TW_STATUS got{};
    entry(&application, DG_CONTROL, DAT_STATUS, MSG_GET, &got);
    return got.ConditionCode;
  };
  struct Refused {
    TW_UINT32 size;
    DSMENTRYPROC manager;
    TW_UINT16 msg;
    TW_UINT16 condition;
  };
  for (const Refused& r :
       {Refused{sizeof(TW_ENTRYPOINT) - 1, StubManagerEntry, MSG_SET, TWCC_BADVALUE},
        Refused{sizeof(TW_ENTRYPOINT), nullptr, MSG_SET, TWCC_BADVALUE},
        Refused{sizeof(TW_ENTRYPOINT), StubManagerEntry, MSG_GET, TWCC_BADPROTOCOL}}) {
    TW_ENTRYPOINT manager{r.size, r.manager, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_ENTRYPOINT, r.msg, &manager), TWRC_FAILURE);
    EXPECT_EQ(condition(), r.condition) << r.size << " " << r.msg;
  }
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADVALUE);
  TW_ENTRYPOINT manager{sizeof manager, StubManagerEntry, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &manager), TWRC_SUCCESS);
  identity.Id = 6;
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &manager), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity), TWRC_SUCCESS);
}

// A manager that unloads the source without closing it (as the public one does for an
// application that closes the manager with its source still open) leaves the window's thread
// running: the library stays loaded while it does, and a later load finds the same source.
TEST(Lumo32WindowThread, LibraryStaysLoadedWhileItsWindowThreadRuns) {
  lumo::test::ScopedLumoHome home;
  lumo::test::TempDir temp;
  lumo::test::ScopedEnv tmpdir("TMPDIR", temp.str().c_str());
  TestCameras cameras("F");
  ASSERT_FALSE(ThisThreadOwnsAWindow());
  TW_IDENTITY application{};
  application.Id = 7;
  application.SupportedGroups = DF_APP2 | DG_CONTROL | DG_IMAGE;
  HWND window = nullptr;
  {
    lumo::test::StagedLibrary library("twain_32/Lumo32.ds");
    const DSENTRYPROC entry = EntryOf(library);
    ASSERT_NE(entry, nullptr);
    TW_IDENTITY source{};
    ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source), TWRC_SUCCESS);
    source.Id = 8;
    ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(entry(&application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    window = FindWindowA(nullptr, kLumo32Name);
    ASSERT_NE(window, nullptr);
  }
  char title[32] = {};
  EXPECT_GT(SendMessageA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 0);
  EXPECT_STREQ(title, kLumo32Name);

  lumo::test::StagedLibrary again("twain_32/Lumo32.ds");
  const DSENTRYPROC entry = EntryOf(again);
  ASSERT_NE(entry, nullptr);
  TW_IDENTITY seen{};
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &seen), TWRC_SUCCESS);
  EXPECT_EQ(+seen.Id, 8u);
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &seen), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace lumo::twain::test
