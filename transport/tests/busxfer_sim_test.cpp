// The library on the simulated cameras, through the kernel layer and the driver. The bus holds
// what LUMO_USB lists: an L1, an S1 and an S2 by default here, and an unlisted product before an
// S1 for the scan past device number 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hardware/simulated_camera.h"
#include "hardware/usb_bus.h"
#include "platform/base/registry.h"
#include "transport/tests/busxfer_library.h"
#include "transport/tests/usb_registry.h"

namespace lumo::transport::test {
namespace {

// Fills frames before a capture, so bytes that were not written can be told from samples.
constexpr uint8_t kUntouched = 0xEE;

// Returns the first simulated camera, in port order, whose name contains the model, or null. The
// cast gives null for other kinds of device, which are passed over.
std::shared_ptr<lumo::hardware::SimulatedCamera> CameraNamed(const std::string& model) {
  auto& bus = lumo::hardware::UsbBus::Instance();
  for (int port : bus.Ports()) {
    auto camera = std::dynamic_pointer_cast<lumo::hardware::SimulatedCamera>(bus.Device(port));
    if (camera != nullptr && camera->Name().find(model) != std::string::npos) return camera;
  }
  return nullptr;
}

// Removes the USB settings before and after each test, so that one test's choices do not reach the
// next.
class BusxferSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib_.module, nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
  }
  void TearDown() override {
    lib_.CloseTransDLL();
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
  }

  static void SetUsb(const char* name, DWORD value) { SetUsbSetting(name, value); }

  // The device path is the report's first line, so the text up to the first CR LF is enough to
  // tell which channel opened.
  std::string DeviceLine() {
    char text[512];
    EXPECT_EQ(lib_.GetHardwareInformation(text, sizeof text), 1);
    const std::string report(text);
    return report.substr(0, report.find("\r\n"));
  }

  // Suits requests that set a value: the library gets the address of this local copy, so an answer
  // written there is lost.
  int32_t Request(int32_t request, int32_t value) {
    return lib_.TransDLLSystemInformation(request, &value);
  }

  BusxferLibrary lib_;
  DeviceProfile record_{};
};

TEST_F(BusxferSimTest, LumoL1OnDeviceZeroOpensWithTheFakeQvgaProfileUnlessLeftOut) {
  ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
  EXPECT_EQ(DeviceLine(), "Device: \\\\.\\LUMODRV0\\Channel2");
  EXPECT_EQ(record_.RowCount, 5);
  EXPECT_EQ(record_.Rows[0].FrameWidth, 420);
  lib_.CloseTransDLL();

  // With this setting at 0 the same channel opens with another profile: ten rows starting at width
  // 660 instead of five starting at 420.
  SetUsb("fQ", 0);
  ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
  EXPECT_EQ(DeviceLine(), "Device: \\\\.\\LUMODRV0\\Channel2");
  EXPECT_EQ(record_.RowCount, 10);
  EXPECT_EQ(record_.Rows[0].FrameWidth, 660);
}

TEST_F(BusxferSimTest, LumoS1OnDeviceOneIsFoundAfterEveryProfileFailedOnZero) {
  // An L1 would already open on device 0, and the scan would not get as far as device 1.
  if (CameraNamed("L1") != nullptr) GTEST_SKIP() << "runs on a bus without an L1";
  ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
  EXPECT_EQ(DeviceLine(), "Device: \\\\.\\LUMODRV1\\Channel1");
  EXPECT_EQ(record_.RowCount, 5);
  EXPECT_EQ(record_.Rows[0].FrameWidth, 325);
  EXPECT_EQ(record_.CfaType, 512);
}

// Every row of each profile a simulated camera fits, in the caller's thread and through the
// reader: the camera reads the window the row describes and the whole image arrives.
TEST_F(BusxferSimTest, EveryRowArrivesInBothModes) {
  struct Case {
    int profile;
    const char* model;
  };
  // The L1 appears twice because two profiles, 3 and 5, fit it.
  const Case cases[] = {{2, "S1"}, {3, "L1"}, {4, "S2"}, {5, "L1"}};
  for (const Case& c : cases) {
    for (const bool multiThread : {false, true}) {
      SCOPED_TRACE("profile " + std::to_string(c.profile) + (multiThread ? " reader" : " caller"));
      // With the scan off, the selected number decides the profile, so the case does not depend on
      // which one would match first.
      SetUsb("auto scan", 0);
      SetUsb("selected device number", static_cast<DWORD>(c.profile));
      SetUsb("TransMode", multiThread ? 1 : 0);
      ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
      const auto camera = CameraNamed(c.model);
      ASSERT_NE(camera, nullptr);
      for (int row = 0; row < record_.RowCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        CSVideoFormat format{};
        std::memcpy(&format, &record_.Rows[row], sizeof(SizeTableEntry));
        // One byte per pixel, without the trailing bytes that the extra 2048 make room for.
        const uint32_t image = static_cast<uint32_t>(format.FrameWidth * format.FrameHeight);
        std::vector<uint8_t> frame(image + 2048, kUntouched);
        const uint32_t before = camera->FramesCaptured();
        // Data in the last line shows that the image arrived to its end and not just in part.
        const auto lastLine = frame.begin() + (image - static_cast<uint32_t>(format.FrameWidth));
        // Samples of a lit scene above the black level, up to the last line.
        const auto arrived = [&] {
          // Both tests are needed: the fill value 0xEE is 238, which would pass the brightness
          // test by itself.
          return std::any_of(lastLine, frame.begin() + image,
                             [](uint8_t v) { return v != kUntouched && v > 12; });
        };
        if (multiThread) {
          // The first request lends the buffer; later ones take a frame the reader read ahead,
          // which after a large L1 frame may take a slow poll.
          for (int i = 0; i < 200 && !(arrived() && camera->FramesCaptured() > before); ++i) {
            lib_.GetFrameTransDLL(frame.data(), &format, record_.ShutterDefault,
                                  record_.GainDefault);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        } else {
          ASSERT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, record_.ShutterDefault,
                                          record_.GainDefault),
                    1);
        }
        ASSERT_GT(camera->FramesCaptured(), before);
        EXPECT_TRUE(arrived());
        const auto window = camera->LastWindow();
        ASSERT_TRUE(window.has_value());
        // Compares sizes as the camera sees them, which catches a row whose window and frame
        // dimensions differ even though data arrived.
        EXPECT_EQ(window->ImageBytes(), image) << "camera and transport disagree on the frame";
      }
      lib_.CloseTransDLL();
    }
  }
}

TEST_F(BusxferSimTest, CameraKeyIsReportedAndResetOnce) {
  SetUsb("key disable", 0);
  // Reading in the caller's thread ties the key state to the frame just fetched, with no frame
  // read ahead in between.
  SetUsb("TransMode", 0);
  ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
  const auto camera = CameraNamed("L1");
  ASSERT_NE(camera, nullptr);
  CSVideoFormat format{};
  std::memcpy(&format, &record_.Rows[0], sizeof(SizeTableEntry));
  std::vector<uint8_t> frame(static_cast<size_t>(format.FrameWidth * format.FrameHeight) + 2048);

  // The key is already up when the frame is read, so the report must come from the camera's latch
  // and not from the key's present position.
  camera->PressKey();
  camera->ReleaseKey();
  ASSERT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, 200, 1800), 1);
  uint8_t key = 0;
  ASSERT_EQ(lib_.TransDLLSystemInformation(0x8001, &key), 1);
  EXPECT_NE(key, 0);
  EXPECT_FALSE(camera->KeyLatched()) << "the key reset did not reach the camera";

  // The second frame must show no key, which proves that the reset took effect and that the press
  // is not reported twice.
  ASSERT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, 200, 1800), 1);
  ASSERT_EQ(lib_.TransDLLSystemInformation(0x8001, &key), 1);
  EXPECT_EQ(key, 0);
}

TEST_F(BusxferSimTest, OpenCaptureCloseLoop) {
  SetUsb("show key state", 1);
  const auto camera = CameraNamed("L1");
  ASSERT_NE(camera, nullptr);
  for (int round = 0; round < 10; ++round) {
    // Rounds 2, 5 and 8 read in the caller's thread and the others through the reader, so both
    // modes follow each other across reopens.
    ASSERT_EQ(Request(1, round % 3 == 2 ? 0 : 1), 1);
    ASSERT_EQ(lib_.OpenTransDLL(&record_), 1);
    CSVideoFormat format{};
    // Steps through the size table and wraps round when the profile has fewer than ten rows.
    std::memcpy(&format, &record_.Rows[round % record_.RowCount], sizeof(SizeTableEntry));
    std::vector<uint8_t> frame(static_cast<size_t>(format.FrameWidth * format.FrameHeight) + 2048);
    // Results are not checked because a request in multi-thread mode may return 0 before a frame
    // is ready. The changing shutter, 200 to 203, gives each request a new exposure.
    for (int i = 0; i < 4; ++i) lib_.GetFrameTransDLL(frame.data(), &format, 200 + i, 1800);
    char line[1024];
    ASSERT_EQ(lib_.TransDLLSystemInformation(0xF001, line), 1);
    ASSERT_EQ(lib_.CloseTransDLL(), 1);
    // Configuration 0 is the unconfigured USB state, so the camera itself shows that the close
    // reached it in both modes.
    EXPECT_EQ(camera->Configuration(), 0) << "the channel stayed open";
  }
}

}  // namespace
}  // namespace lumo::transport::test
