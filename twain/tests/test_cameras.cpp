/*
 * Turns a string of slot letters into the driver list in LUMO_CAPTURE_DRIVERS and gives tests a
 * hand on the cameras behind it. The variable is set first, then all three test modules are
 * loaded, whether listed or not, and their states reset. Last, each slot is asked for its
 * description, so a wrong list fails here and not later in a window test.
 */
#include "twain/tests/test_cameras.h"

#include <gtest/gtest.h>

#include "platform/vfw/vfw.h"

namespace lumo::twain::test {

namespace {

constexpr const char* kModules[] = {"TESTCAM_F.DRV", "TESTCAM_L.DRV", "TESTCAM_O.DRV"};

std::string ModulePath(int camera) {
  return (lumo::test::StageDir() / "lib/lumo/twain-tests" / kModules[camera]).string();
}

std::string DriverList(const std::string& slots) {
  std::string list;
  for (size_t i = 0; i < slots.size(); ++i) {
    // The comma is added even when the slot itself adds nothing, so later drivers keep their
    // index: "F-C" gives the first path, an empty entry and LUMO95.DRV.
    if (i > 0) list += ',';
    switch (slots[i]) {
      case 'F':
        list += ModulePath(0);
        break;
      case 'L':
        list += ModulePath(1);
        break;
      case 'O':
        list += ModulePath(2);
        break;
      case 'C':
        list += "LUMO95.DRV";
        break;
      default:
        break;
    }
  }
  return list;
}

}  // namespace

TestCameras::TestCameras(const std::string& slots)
    : drivers_("LUMO_CAPTURE_DRIVERS", DriverList(slots).c_str()) {
  for (int camera = 0; camera < 3; ++camera) {
    modules_[camera] = LoadLibraryA(ModulePath(camera).c_str());
    EXPECT_NE(modules_[camera], nullptr) << kModules[camera];
    auto state = modules_[camera] != nullptr ? reinterpret_cast<TestCameraStateProc>(GetProcAddress(
                                                   modules_[camera], "TestCameraState"))
                                             : nullptr;
    // Stands in when a module or its export is missing, so the test reports the failed expectation
    // and operator[] still has something to refer to.
    static TestCameraState fallback;
    states_[camera] = state != nullptr ? state() : &fallback;
    *states_[camera] = TestCameraState{};
  }
  // Every slot the list names is described as its camera describes itself.
  for (size_t i = 0; i < slots.size(); ++i) {
    char name[128] = {};
    char version[20] = {};
    const bool described = capGetDriverDescriptionA(static_cast<WORD>(i), name, sizeof name,
                                                    version, sizeof version) != FALSE;
    EXPECT_EQ(described, slots[i] != '-') << "driver " << i;
    // The letters are in the order of kTestCameraDescriptions, so the position found is the index.
    // C and '-' are not found, and their names are not compared.
    const size_t kind = std::string("FLO").find(slots[i]);
    if (kind != std::string::npos) {
      EXPECT_STREQ(name, kTestCameraDescriptions[kind]);
    }
  }
}

TestCameras::~TestCameras() {
  // The state pointers lead into these modules and must not be used after this.
  for (HMODULE module : modules_) {
    if (module != nullptr) FreeLibrary(module);
  }
}

}  // namespace lumo::twain::test
