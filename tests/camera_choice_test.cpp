// Several cameras on the bus as a client finds them: each by its device number, channel and
// model, and each opened by number, the cameras before it passed by, the user's settings left
// as they were.
#include "integrations/client/camera_choice.h"

#include <gtest/gtest.h>

#include "integrations/client/camera_list.h"
#include "integrations/client/offered_sizes.h"
#include "platform/base/registry.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

constexpr int32_t kThreadPermission = 1;

class Bus {
 public:
  explicit Bus(std::initializer_list<const char*> names) {
    kernel::BootKernel();
    // Clears whatever is plugged in already, so that numbering starts at 0 with the first name.
    kernel::UnplugAllCameras();
    for (const char* name : names) ports_.push_back(kernel::PlugCamera(name));
  }
  ~Bus() { kernel::UnplugAllCameras(); }
  void Unplug(size_t i) { kernel::UnplugCamera(ports_[i]); }

 private:
  std::vector<int> ports_;
};

// The listing, or an empty one after marking the test failed. EXPECT is used because ASSERT cannot
// return from a function with a result, so callers check the size before they index.
std::vector<capture::ListedCamera> Listed() {
  std::string error;
  const auto cameras = capture::ListPluggedCameras(&error);
  EXPECT_TRUE(cameras) << error;
  return cameras.value_or(std::vector<capture::ListedCamera>{});
}

// Opens the key for reading only. RegOpenKeyExA does not create a missing key, so asking leaves
// the registry as it was.
bool UsbSettingsExist() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

TEST(CameraChoice, EachIsListedAndEachOpensByItsNumber) {
  ScopedLumoHome home;
  Bus bus({"sim:S1", "sim:L1", "sim:S2", "sim:L1"});
  const std::vector<capture::ListedCamera> cameras = Listed();
  struct Expected {
    const char* channel;
    const char* model;
  };
  const std::vector<PictureSize> all = {{640, 480}, {320, 240}, {160, 120}, {352, 288}, {176, 144}};
  const Expected expected[] = {{"\\\\.\\LUMODRV0\\Channel1", "LUMO-S1"},
                               {"\\\\.\\LUMODRV1\\Channel2", "LUMO-L1"},
                               {"\\\\.\\LUMODRV2\\Channel3", "LUMO-S2"},
                               {"\\\\.\\LUMODRV3\\Channel2", "LUMO-L1"}};
  ASSERT_EQ(cameras.size(), std::size(expected));
  for (size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(cameras[i].number, int(i));
    // The link is the channel's path without its last part.
    EXPECT_EQ(cameras[i].link, "\\\\.\\LUMODRV" + std::to_string(i));
    EXPECT_EQ(cameras[i].channel, expected[i].channel);
    EXPECT_EQ(cameras[i].model, expected[i].model);
    capture::OpenFailure failure = capture::OpenFailure::kNone;
    std::string error;
    // The test holds no camera itself: passing by the ones before number i is left to
    // OpenCameraNumber.
    const std::optional<capture::CameraIdentity> opened =
        capture::OpenCameraNumber(Controller(), int(i), kThreadPermission, &failure, &error);
    ASSERT_TRUE(opened) << i << ": " << error;
    EXPECT_EQ(opened->device, expected[i].channel);
    std::vector<PictureSize> sizes;
    for (const capture::PictureSize& size : capture::OfferedSizes(Controller())) {
      EXPECT_EQ(size.name, std::to_string(size.width) + "x" + std::to_string(size.height));
      sizes.push_back({size.width, size.height});
    }
    EXPECT_EQ(sizes, all) << i;
    // Closed on every round, so that the next camera opens with a free controller and the listing
    // after the loop finds this one released.
    Controller().ClosePlugIn();
  }
  // Checked after all four were opened, three of which had cameras before them to pass by.
  EXPECT_FALSE(UsbSettingsExist()) << "choosing a camera wrote the transport's settings";
  const std::vector<capture::ListedCamera> again = Listed();
  ASSERT_EQ(again.size(), cameras.size());
  for (const capture::ListedCamera& camera : again) {
    // A hold left over from any of the opens above would show here as a camera that cannot be
    // reached.
    EXPECT_TRUE(camera.Reachable()) << camera.number << " is still held";
  }

  bus.Unplug(1);
  // The remaining cameras keep their numbers: taking out 1 leaves a gap and does not turn 2 into
  // 1.
  EXPECT_EQ(capture::PluggedDeviceNumbers(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(Listed().size(), cameras.size() - 1);
}

TEST(CameraChoice, SaysWhyACameraCannotBeOpened) {
  ScopedLumoHome home;
  // The order matters: the L1 has to come before the S1 to be held while the S1 is tried.
  Bus bus({"sim:L1", "sim:S1", "sim:other"});
  struct Case {
    int number;
    capture::OpenFailure failure;
    const char* said;
  };
  // Held, the L1 leaves the S1 too little of the bus.
  const Case cases[] = {
      {1, capture::OpenFailure::kDoesNotOpen, "camera 1 does not open while the cameras before"},
      {2, capture::OpenFailure::kUnreachable, "camera 2 opens with none of the profiles"},
      {3, capture::OpenFailure::kNotPlugged, "no camera 3 (plugged: 0, 1, 2)"},
  };
  for (const Case& c : cases) {
    // Reset for each case, so a call that fails without giving a reason is caught as kNone.
    capture::OpenFailure failure = capture::OpenFailure::kNone;
    std::string error;
    EXPECT_FALSE(
        capture::OpenCameraNumber(Controller(), c.number, kThreadPermission, &failure, &error));
    EXPECT_EQ(failure, c.failure) << c.number;
    // Only part of the message is compared, which leaves the rest of its wording free.
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  capture::OpenFailure failure = capture::OpenFailure::kNone;
  std::string error;
  // Camera 0 comes before each of the cameras refused above, so its opening now shows that those
  // failures left neither it nor the controller in use.
  ASSERT_TRUE(capture::OpenCameraNumber(Controller(), 0, kThreadPermission, &failure, &error))
      << error;
  Controller().ClosePlugIn();
}

}  // namespace
}  // namespace lumo::test
