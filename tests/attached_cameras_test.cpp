// Several cameras on the bus as a client finds them: each by its device number, channel and
// model, and each opened by the controller when the cameras before it are held.
#include "integrations/client/attached_cameras.h"

#include <gtest/gtest.h>

#include "integrations/client/camera_identity.h"
#include "integrations/client/offered_sizes.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

class Bus {
 public:
  explicit Bus(std::initializer_list<const char*> names) {
    kernel::BootKernel();
    kernel::UnplugAllCameras();
    // Plugged in the order given, so ports_[i] belongs to the i-th name and Unplug takes that
    // index, not a port number.
    for (const char* name : names) ports_.push_back(kernel::PlugCamera(name));
  }
  ~Bus() { kernel::UnplugAllCameras(); }
  void Unplug(size_t i) { kernel::UnplugCamera(ports_[i]); }

 private:
  std::vector<int> ports_;
};

TEST(AttachedCameras, EachIsFoundAndEachOpensWithTheOnesBeforeItHeld) {
  ScopedLumoHome home;
  Bus bus({"sim:S1", "sim:L1", "sim:S2", "sim:L1"});
  const std::vector<capture::AttachedCamera> cameras = capture::ListAttachedCameras();
  struct Expected {
    const char* channel;
    const char* model;
    std::vector<PictureSize> sizes;
  };
  const std::vector<PictureSize> all = {{640, 480}, {320, 240}, {160, 120}, {352, 288}, {176, 144}};
  // The LUMODRV number follows the plugging order, while the channel goes with the model: both L1
  // cameras have Channel2 and differ only in LUMODRV1 and LUMODRV3.
  const Expected expected[] = {{"\\\\.\\LUMODRV0\\Channel1", "LUMO-S1", all},
                               {"\\\\.\\LUMODRV1\\Channel2", "LUMO-L1", all},
                               {"\\\\.\\LUMODRV2\\Channel3", "LUMO-S2", all},
                               {"\\\\.\\LUMODRV3\\Channel2", "LUMO-L1", all}};
  // Must stop the test on a mismatch, because the loop indexes expected by the position in
  // cameras.
  ASSERT_EQ(cameras.size(), std::size(expected));
  for (size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(cameras[i].number, int(i));
    EXPECT_EQ(cameras[i].channel, expected[i].channel);
    EXPECT_EQ(cameras[i].model, expected[i].model);
    {
      // Declared before the controller opens, so the earlier cameras are already taken and it gets
      // camera i. At the end of the block the controller closes first and the holds go after it.
      const capture::EarlierCamerasHeld earlier(cameras, cameras[i].number);
      OpenController open(1);
      ASSERT_TRUE(open.IsOpen()) << i;
      EXPECT_EQ(capture::IdentifyCamera(Controller()).device, expected[i].channel);
      std::vector<PictureSize> sizes;
      for (const capture::PictureSize& size : capture::OfferedSizes(Controller())) {
        EXPECT_EQ(size.name, std::to_string(size.width) + "x" + std::to_string(size.height));
        sizes.push_back({size.width, size.height});
      }
      EXPECT_EQ(sizes, expected[i].sizes) << i;
    }
    // Asked after the block, when neither the controller nor a hold has the camera.
    EXPECT_TRUE(capture::StillAttached(cameras[i]));
  }
  EXPECT_EQ(capture::ListAttachedCameras().size(), cameras.size()) << "every hold was let go";

  bus.Unplug(1);
  // The other L1 is still plugged in as camera 3, so a match on the model alone would wrongly find
  // this one.
  EXPECT_FALSE(capture::StillAttached(cameras[1]));
  EXPECT_EQ(capture::ListAttachedCameras().size(), cameras.size() - 1);
}

}  // namespace
}  // namespace lumo::test
