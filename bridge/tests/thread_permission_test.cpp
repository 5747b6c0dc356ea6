// What _LUMOPLUG_MultiThreadControl@4 sends to the transport, seen by a fake transport plug-in
// beside private copies of the bridge, the controller and the colour separation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bridge/lumothnk.h"
#include "controller/tests/camera_profiles.h"
#include "controller/tests/fakes/fake_world.h"
#include "platform/base/modules.h"
#include "tests/support/scoped_env.h"

namespace lumo::bridge_test {
namespace {

namespace fs = std::filesystem;
using controller_test::Call;
using controller_test::FakeWorld;

// Checks the value that reaches the transport when the 16-bit side calls the thread control entry.
// SetUp builds a private folder with the three libraries and a fake plug-in, then binds the
// bridge's exports. Each case sets a platform version and a camera profile, calls the entry before
// and after opening, and reads the requests back from FakeWorld, which records the plug-in's
// calls. FakeWorld is shared between tests, so it is reset on both sides of each one.
constexpr char kPlugIn[] = "FAKEA.DLL";
constexpr int64_t kRequestThreadPermission = 1;

// permission is what the caller passes and sent is what the plug-in must receive; they differ
// where the platform rule overrides the caller.
struct PermissionCase {
  const char* name;
  const char* platformVersion;
  bool lumaChromaCamera;
  int16_t permission;
  int64_t sent;
};

class BridgeThreadPermission : public testing::TestWithParam<PermissionCase> {
 protected:
  void SetUp() override {
    FakeWorld::Get().Reset();
    for (const char* file : {"LUMOTHNK.DLL", "LUMOPLUG.DLL", "LUMOCLR.DLL"}) {
      fs::copy_file(test::StageDir() / "lib/lumo" / file, dir_.path() / file);
    }
    fs::create_directories(dir_.path() / "LUMOPLUG");
    // Copied under the name in kPlugIn, because PermissionsSent looks the recorded calls up by
    // that name.
    fs::copy_file(test::StageDir() / "lib/lumo/controller-tests/FAKEFULL.DLL",
                  dir_.path() / "LUMOPLUG" / kPlugIn);
    bridge_ = LoadLibraryA((dir_.path() / "LUMOTHNK.DLL").c_str());
    ASSERT_NE(bridge_, nullptr);
    Bind("_LUMOPLUG_OpenPlugIn@4", open_);
    Bind("_LUMOPLUG_ClosePlugIn@0", close_);
    Bind("_LUMOPLUG_MultiThreadControl@4", control_);
  }

  void TearDown() override {
    // Closed while the library is still loaded, since close_ points into it. It is null if SetUp
    // failed before binding it.
    if (close_ != nullptr) close_();
    if (bridge_ != nullptr) FreeLibrary(bridge_);
    FakeWorld::Get().Reset();
  }

  template <typename Function>
  void Bind(const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(GetProcAddress(bridge_, name));
    ASSERT_NE(function, nullptr) << name;
  }

  // The values the plug-in received with the thread-permission request, in order.
  static std::vector<int64_t> PermissionsSent() {
    std::vector<int64_t> sent;
    for (const Call& call : FakeWorld::Get().CallsOf(kPlugIn)) {
      if (call.what == "TransDLLSystemInformation" && call.first == kRequestThreadPermission) {
        sent.push_back(call.second);
      }
    }
    return sent;
  }

  test::TempDir dir_;
  HMODULE bridge_ = nullptr;
  decltype(&LUMOPLUG_OpenPlugIn) open_ = nullptr;
  decltype(&LUMOPLUG_ClosePlugIn) close_ = nullptr;
  decltype(&LUMOPLUG_MultiThreadControl) control_ = nullptr;
};

TEST_P(BridgeThreadPermission, SendsThePermissionThePlatformRuleGives) {
  const PermissionCase& c = GetParam();
  test::ScopedEnv version("LUMO_PLATFORM_VERSION", c.platformVersion);
  // Chosen before the open, so that the opened camera already has the sensor type the case needs.
  FakeWorld::Get().defaultProfile =
      c.lumaChromaCamera ? controller_test::S1Profile() : controller_test::L1Profile();

  EXPECT_EQ(control_(c.permission), 0) << "answered without a transport";
  EXPECT_TRUE(PermissionsSent().empty());

  Rect16 picture{};
  ASSERT_EQ(open_(&picture), 1);
  // The open sends a request of its own, so the list checked after the control call starts with
  // that 1.
  ASSERT_EQ(PermissionsSent(), std::vector<int64_t>{1}) << "the open asks with permission 1";
  EXPECT_EQ(control_(c.permission), 1);
  EXPECT_EQ(PermissionsSent(), (std::vector<int64_t>{1, c.sent}));
}

// With the rule met, the caller's 0 becomes 1. Otherwise the number passes through unchanged,
// including -1 and 5, and is not reduced to 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeThreadPermission,
    testing::Values(PermissionCase{"Windows98LumaChroma", "4.10.2222.1", true, 0, 1},
                    PermissionCase{"Windows98Bayer", "4.10.2222.1", false, 0, 0},
                    PermissionCase{"Windows98BayerNegative", "4.10.2222.1", false, -1, -1},
                    PermissionCase{"WindowsXpLumaChroma", "5.1.2600.2", true, 0, 0},
                    PermissionCase{"WindowsXpAboveOne", "5.1.2600.2", true, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::bridge_test
