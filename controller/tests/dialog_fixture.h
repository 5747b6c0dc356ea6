// An open controller on a fake transport and colour library, for driving its dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/device_profile.h"
#include "controller/tests/controller_harness.h"
#include "controller/tests/dialog_user.h"
#include "controller/tests/fakes/fake_world.h"
#include "controller/tests/settings_registry.h"

namespace lumo::controller_test {

class DialogFixture : public testing::Test {
 protected:
  DialogFixture();
  ~DialogFixture() override;

  static FakeWorld& world() { return FakeWorld::Get(); }
  const ControllerApi& api() const { return harness_.api(); }
  HWND SourceDialogHandle() const { return *harness_.api().hwndSourceDialog; }

  // Opens (again) with the settings the registry holds and has their format described.
  void Open(const DeviceProfile& profile);
  // Makes the next open choose Japanese texts.
  void UseJapanese();
  // One frame through the controller, as the capture path delivers it.
  void Capture();

  SettingsRegistry registry_;
  ControllerHarness harness_;
  std::vector<uint8_t> destination_;
  std::unique_ptr<ScopedEnv> locale_;
};

}  // namespace lumo::controller_test
