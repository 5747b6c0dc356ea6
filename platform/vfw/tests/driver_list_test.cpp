// The driver list: descriptions by index, the seam that lists other modules, and the
// configuration dialog reached without a capture window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vfw/tests/capture_fixture.h"

namespace lumo::vfw_test {
namespace {

struct Listed {
  WORD index;
  const char* name;  // null: no driver there
  const char* version;
};

class DriverListTest : public CaptureWindowTest, public testing::WithParamInterface<Listed> {};

TEST_P(DriverListTest, DescribesEachListedIndexAndNoOther) {
  char name[128];
  char version[20];
  // The fill leaves no terminator in the buffer, so the comparison below depends on the call
  // writing one.
  std::memset(name, 'x', sizeof name);
  const BOOL found =
      capGetDriverDescriptionA(GetParam().index, name, sizeof name, version, sizeof version);
  if (GetParam().name == nullptr) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_STREQ(name, GetParam().name);
  EXPECT_STREQ(version, GetParam().version);
}

// The list ends at index 3, with 1 and 2 empty. 9 and 10 lie on either side of the last index
// Video for Windows allows, and 0xFFFF is the largest a WORD can hold.
INSTANTIATE_TEST_SUITE_P(Indices, DriverListTest,
                         testing::Values(Listed{0, " Lumo USB Camera", "Version 1.00"},
                                         Listed{1, nullptr, nullptr}, Listed{2, nullptr, nullptr},
                                         Listed{3, kFakeDriverDescription, kFakeDriverVersion},
                                         Listed{4, nullptr, nullptr}, Listed{9, nullptr, nullptr},
                                         Listed{10, nullptr, nullptr},
                                         Listed{0xFFFF, nullptr, nullptr}));

// The size counts the terminator: 5 bytes leave four letters of the description and 4 bytes leave
// three of the version. Null buffers of size 0 still tell whether a driver is there.
TEST_F(CaptureWindowTest, DescriptionsAreCutToTheirBuffers) {
  char name[5];
  char version[4];
  ASSERT_TRUE(capGetDriverDescriptionA(3, name, sizeof name, version, sizeof version));
  EXPECT_STREQ(name, "Fake");
  EXPECT_STREQ(version, "Fak");
  EXPECT_TRUE(capGetDriverDescriptionA(3, nullptr, 0, nullptr, 0));
}

TEST(DriverListSeam, ModulesThatAreNoDriversAreNotListed) {
  // A missing file, and a library that loads but offers no driver table.
  test::ScopedEnv drivers("LUMO_CAPTURE_DRIVERS", "NOSUCH.DRV,liblumo-base.so");
  char name[128];
  EXPECT_FALSE(capGetDriverDescriptionA(0, name, sizeof name, nullptr, 0));
  EXPECT_FALSE(capGetDriverDescriptionA(1, name, sizeof name, nullptr, 0));
  // Index 1 is the library without a driver table, so there is no dialog to call and the answer is
  // -1.
  EXPECT_EQ(lumo::vfw::ConfigureCaptureDriver(1, nullptr), -1);
}

TEST_F(CaptureWindowTest, ConfigurationDialogNeedsNoOpenDriver) {
  // The fake answers 1 by default, so a 0 coming back shows that the driver's own result is passed
  // on.
  fake_->dialogResult = 0;
  EXPECT_EQ(lumo::vfw::ConfigureCaptureDriver(kFakeIndex, window_), 0);
  EXPECT_EQ(fake_->configDialogs, 1);
  EXPECT_EQ(fake_->lastDialogParent, window_);
  EXPECT_EQ(fake_->opens, 0);
  EXPECT_EQ(lumo::vfw::ConfigureCaptureDriver(1, window_), -1);
}

}  // namespace
}  // namespace lumo::vfw_test
