// A transport of its own for each test, talking to the fake driver, with a registry key of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "platform/base/registry.h"
#include "transport/tests/built_in_strings.h"
#include "transport/tests/fake_driver.h"
#include "transport/tests/usb_registry.h"
#include "transport/transport.h"

namespace lumo::transport::test {

// Room for the largest built-in image and one packet, as the controller allocates.
constexpr size_t kFrameCapacity = 400000;
constexpr uint8_t kUntouched = 0xEE;

// The channel each profile opens on device number `device`.
inline std::string ChannelOf(int profile, int device = 0) {
  static const char* const kNames[] = {"MIREL%d\\Channel0",   "MIREL%d\\Channel0",
                                       "LUMODRV%d\\Channel1", "LUMODRV%d\\Channel2",
                                       "LUMODRV%d\\Channel3", "LUMODRV%d\\Channel2"};
  char path[64];
  std::snprintf(path, sizeof path, kNames[profile], device);
  return path;
}

// The image the camera of a profile sends for a command: the window as the command gives it,
// with the right margin the first profiles' commands leave out.
inline FakeDriver::ImageRule CameraOf(int profile) {
  if (profile > 2)
    return [](const TransportCommand& c) { return uint32_t{c.EndColumn} * c.EndLine; };
  const uint32_t margin = profile == 2 ? 1 : 0;
  return [margin](const TransportCommand& c) {
    return (uint32_t{c.EndColumn} - c.StartColumn + 1 + margin) *
           (uint32_t{c.EndLine} - c.StartLine + 1);
  };
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver().Reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
  }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey); }

  static FakeDriver& driver() { return FakeDriver::Instance(); }

  static void SetUsb(const char* name, DWORD value) { SetUsbSetting(name, value); }

  int32_t Request(int32_t request, int32_t value) {
    return transport_.SystemInformation(request, &value);
  }
  int32_t Query(int32_t request) {
    int32_t value = -1;
    EXPECT_EQ(transport_.SystemInformation(request, &value), 1);
    return value;
  }

  // Opens profile `profile` alone on device 0, in the mode asked for.
  void OpenProfile(int profile, bool multiThread) {
    SetUsb("auto scan", 0);
    SetUsb("selected device number", static_cast<DWORD>(profile));
    SetUsb("TransMode", multiThread ? 1 : 0);
    driver().AddChannel(ChannelOf(profile));
    driver().SetImageRule(CameraOf(profile));
    ASSERT_EQ(transport_.Open(&record_), 1);
    ASSERT_EQ(Query(kGetMultiThreadMode), multiThread ? 1 : 0);
  }

  CSVideoFormat Row(int row) const {
    CSVideoFormat format{};
    std::memcpy(&format, &record_.Rows[row], sizeof(SizeTableEntry));
    return format;
  }
  static uint32_t ImageBytes(const CSVideoFormat& format) {
    return static_cast<uint32_t>(format.FrameWidth * format.FrameHeight);
  }

  int32_t Capture(const CSVideoFormat& format, int32_t shutter = 200, int32_t gain = 1000) {
    return transport_.GetFrame(frame_.data(), &format, shutter, gain);
  }
  void ClearFrame() { std::fill(frame_.begin(), frame_.end(), kUntouched); }

  Transport transport_{BuiltInString};
  DeviceProfile record_{};
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kFrameCapacity, kUntouched);
};

}  // namespace lumo::transport::test
