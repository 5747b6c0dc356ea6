// The TWAIN data source on LUMO_USB=usb, under a TWAIN application as Linux ones are written: the
// picture it acquires without its window is the same, byte for byte, whether the camera sits on
// the simulated bus or behind libusb and umockdev's emulated device node.
//
// Unattended, the source shows its live video until the exposure has settled and then takes its
// picture; the live video and the check for settling run on window timers. Here those run on a
// test clock moved one preview period at a time, and the transport reads each frame on request
// (TransMode 0): every period is one camera frame, however loaded the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/twain/twain_codes.h"
#include "platform/ui/window.h"
#include "tests/capture_harness.h"
#include "tests/emulated_camera.h"
#include "tests/stepped_timers.h"
#include "tests/support/scoped_env.h"
#include "twain/sound_reaction.h"
#include "twain/tests/linux_twain_host.h"
#include "twain/tests/window_user.h"

namespace lumo::test {
namespace {

using twain::test::LinuxTwainHost;

// More than the source ever waits for its exposure to settle.
constexpr uint32_t kMostPeriods = 300;

std::string OutsideManagerPath() {
  return (StageDir() / "lib/lumo/twain-tests/libtwaindsm.so").string();
}

bool Arrived(const std::vector<TW_UINT16>& notifications, TW_UINT16 msg) {
  return std::find(notifications.begin(), notifications.end(), msg) != notifications.end();
}

struct Acquisition {
  std::vector<uint8_t> picture;  // the packed DIB handed over
  uint32_t periods = 0;          // of the live video before it
};

// One native transfer of the picture the source takes without its window, from a fresh registry,
// through the camera's own capture driver.
void AcquireUnattended(Acquisition* acquisition) {
  ScopedLumoHome home;
  StoreNumber("TransMode", 0, "USB");
  const TempDir temp;
  const ScopedEnv tmpdir("TMPDIR", temp.str().c_str());
  const ScopedEnv drivers("LUMO_CAPTURE_DRIVERS", "LUMO95.DRV");
  // Before the source sets any timer.
  SteppedTimers timers(twain::kDefaultPreviewRate);
  LinuxTwainHost host(OutsideManagerPath());
  ASSERT_TRUE(host.loaded());
  ASSERT_EQ(host.OpenSource(twain::test::kLumo32Name), TWRC_SUCCESS);
  ASSERT_EQ(host.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
  ASSERT_EQ(host.Enable(false), TWRC_SUCCESS);
  ASSERT_TRUE(timers.Follow(FindWindowA(nullptr, twain::test::kLumo32Name)));
  for (bool ready = false; !ready;) {
    ASSERT_LT(timers.steps(), kMostPeriods) << "the source never took its picture";
    ASSERT_TRUE(timers.Step()) << "the source's window thread is stuck";
    const std::vector<TW_UINT16> notifications = host.TakeNotifications();
    ASSERT_FALSE(Arrived(notifications, MSG_CLOSEDSREQ)) << "the source gave up on the camera";
    ready = Arrived(notifications, MSG_XFERREADY);
  }
  TW_HANDLE handle = nullptr;
  ASSERT_EQ(host.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  ASSERT_NE(handle, nullptr);
  acquisition->periods = timers.steps();
  acquisition->picture = LinuxTwainHost::PackedDibBytes(host.manager().DSM_MemLock(handle));
  host.manager().DSM_MemUnlock(handle);
  host.manager().DSM_MemFree(handle);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(host.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(host.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(host.CloseSource(), TWRC_SUCCESS);
}

class UsbTwain : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (hardware::test::UsbTestbed::Get(&whyNot) == nullptr) GTEST_SKIP() << whyNot;
  }
};

TEST_P(UsbTwain, UnattendedPictureMatchesTheSimulatedBusByteForByte) {
  Acquisition simulated;
  {
    PluggedCamera camera(GetParam());
    ASSERT_NO_FATAL_FAILURE(AcquireUnattended(&simulated));
  }
  Acquisition real;
  {
    EmulatedCamera camera(GetParam());
    ASSERT_NO_FATAL_FAILURE(AcquireUnattended(&real));
  }
  // The header and the pixels of a QVGA frame at least.
  ASSERT_GT(simulated.picture.size(), sizeof(BITMAPINFOHEADER) + 320u * 240u * 2u);
  EXPECT_EQ(real.periods, simulated.periods) << "the exposure settled on other frames";
  EXPECT_EQ(real.picture.size(), simulated.picture.size());
  EXPECT_TRUE(real.picture == simulated.picture) << "the pictures differ";
}

INSTANTIATE_TEST_SUITE_P(Models, UsbTwain, testing::Values("L1", "S1", "S2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace lumo::test
