// Which capture drivers the data source accepts and which one it connects to.
#include "twain/capture_device_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/registry.h"
#include "tests/support/scoped_env.h"
#include "tests/support/staged_library.h"
#include "twain/tests/test_cameras.h"

namespace lumo::twain::test {
namespace {

// The check is a plain function with no place for state, so it records the descriptions here. A
// test that compares the list must clear it first.
std::vector<std::string> g_asked;

// Certifies one driver by its exact description, so any other accepted driver must have passed the
// name tests.
int32_t CertifyListed(const char* description) {
  g_asked.emplace_back(description);
  return std::string(description) == kListedCamera ? 1 : 0;
}

// A failed ASSERT_EQ leaves only this helper, not the test that called it.
void StoreDriverName(const char* name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvik\\Lumo\\TWAIN_32", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "CaptureDevice", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                 static_cast<DWORD>(std::string(name).size() + 1));
  RegCloseKey(key);
}

TEST(CaptureDeviceChoice, NameTestsNeedTheLeadingBlankAndIgnoreCase) {
  struct Case {
    const char* description;
    bool accepted;
  };
  // " lumox" shows that only the beginning counts, and " Lum" that one letter too few is refused.
  for (const Case& c :
       {Case{" Lumo USB Camera", true}, Case{" LUMO", true}, Case{" lumox", true},
        Case{"Lumo USB Camera", false}, Case{" Lum", false}, Case{" Mirel Camera", true},
        Case{" mIREL", true}, Case{" Mire", false}, Case{"", false}, Case{"Vistrel", false}}) {
    EXPECT_EQ(IsFamilyDescription(c.description), c.accepted) << '"' << c.description << '"';
  }
}

TEST(CaptureDeviceChoice, StoredNamePicksAmongTheAcceptedInIndexOrder) {
  // One letter for each driver index: family at 0, nothing at 1, foreign at 2, listed at 3. Index
  // 0 passes by name and 3 by the check, which gives {0, 3}.
  TestCameras cameras("F-OL");
  g_asked.clear();
  const uint16_t before = CertificationCheckCount();
  CaptureDriverChoice choice = ChooseCaptureDriver(CertifyListed, "vistrel test CAMERA");
  EXPECT_EQ(choice.accepted, (std::vector<uint8_t>{0, 3}));
  EXPECT_EQ(choice.chosen, 3);
  EXPECT_EQ(choice.description, kListedCamera);
  // Every described driver is asked, accepted or not; the empty index is not.
  EXPECT_EQ(g_asked, (std::vector<std::string>{kFamilyCamera, kForeignCamera, kListedCamera}));
  EXPECT_EQ(CertificationCheckCount(), before + 3);

  // A stored name that matches no driver falls back to the first accepted one, index 0.
  choice = ChooseCaptureDriver(CertifyListed, "No Such Camera");
  EXPECT_EQ(choice.chosen, 0);
  EXPECT_EQ(choice.description, kFamilyCamera);
}

TEST(CaptureDeviceChoice, WithoutACheckOnlyTheNameTestsAccept) {
  // The listed camera is now at 0 and the family camera at 2. Without a check nothing vouches for
  // index 0, so 2 is left alone, and the counter must not move.
  TestCameras cameras("LOF");
  const uint16_t before = CertificationCheckCount();
  const CaptureDriverChoice choice = ChooseCaptureDriver(nullptr, "");
  EXPECT_EQ(choice.accepted, std::vector<uint8_t>{2});
  EXPECT_EQ(choice.chosen, 2);
  EXPECT_EQ(CertificationCheckCount(), before);
}

TEST(CaptureDeviceChoice, NoAcceptedDriverChoosesNone) {
  TestCameras cameras("-O");
  // The stored name is that of a driver that is present but not accepted; being stored does not
  // make it eligible, so the choice is -1.
  const CaptureDriverChoice choice = ChooseCaptureDriver(CertifyListed, kForeignCamera);
  EXPECT_TRUE(choice.accepted.empty());
  EXPECT_EQ(choice.chosen, -1);
  EXPECT_TRUE(choice.description.empty());
}

TEST(CaptureDeviceChoice, AtStartTheSupportedDeviceListAndTheStoredNameDecide) {
  lumo::test::ScopedLumoHome home;
  TestCameras cameras("OFL");
  // Written before the choice is made, as the stored name is read from the registry there. It
  // decides between accepted indexes 1 and 2; without a match the first, 1, would be taken.
  StoreDriverName(kListedCamera);
  const uint16_t before = CertificationCheckCount();
  // Any module of the data source's folder finds the list beside it.
  lumo::test::StagedLibrary beside("twain_32/FRAMEVIEW.DLL");
  const CaptureDriverChoice choice = ChooseCaptureDriverAtStart(beside.module());
  EXPECT_EQ(choice.accepted, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(choice.chosen, 2);
  EXPECT_EQ(CertificationCheckCount(), before + 3);
}

}  // namespace
}  // namespace lumo::twain::test
