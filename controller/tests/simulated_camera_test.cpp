// The staged controller with the real transport plug-in and colour separation on a simulated
// LUMO-L1: every format the camera offers is accepted and captured, and the exposure reached is
// where the next open starts. The L1 runs with its fake-QVGA table unless the transport's setting
// leaves that out, so both of its tables are covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/destination_header.h"
#include "controller/tests/controller_api.h"
#include "controller/tests/settings_registry.h"
#include "platform/base/registry.h"
#include "tests/support/scoped_env.h"

namespace lumo::controller_test {
namespace {

constexpr uint32_t kControlWord = 0x80000000u;
constexpr uint32_t kControlStill = 0x1;
constexpr uint32_t kControlZoomIn = 0x40000004u;

struct CameraTable {
  const char* name;
  DWORD fakeQvga;  // the transport's "fQ" setting
  RECT picture;    // what OpenPlugIn reports
};

class ControllerOnSimulatedL1 : public testing::TestWithParam<CameraTable> {
 protected:
  void SetUp() override {
    HKEY usb = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &usb, nullptr),
              ERROR_SUCCESS);
    const DWORD fakeQvga = GetParam().fakeQvga;
    RegSetValueExA(usb, "fQ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fakeQvga),
                   sizeof(fakeQvga));
    RegCloseKey(usb);

    const std::string folder = (test::StageDir() / "lib/lumo").string();
    controller_ = LoadLibraryA((folder + "/LUMOPLUG.DLL").c_str());
    ASSERT_NE(controller_, nullptr);
    ASSERT_TRUE(BindControllerApi(controller_, api_));
    // The controller's own LUMOCLR: where the exposure lives between frames.
    colour_ = LoadLibraryA((folder + "/LUMOCLR.DLL").c_str());
    ASSERT_NE(colour_, nullptr);
    getSource_ =
        reinterpret_cast<decltype(getSource_)>(GetProcAddress(colour_, "GetCSVideoSource"));
    ASSERT_NE(getSource_, nullptr);
  }

  void TearDown() override {
    if (api_.ClosePlugIn != nullptr) api_.ClosePlugIn();
    if (colour_ != nullptr) FreeLibrary(colour_);
    if (controller_ != nullptr) FreeLibrary(controller_);
  }

  void Open() {
    RECT picture{};
    ASSERT_EQ(api_.OpenPlugIn(&picture, 1), 1);
    const RECT& expected = GetParam().picture;
    EXPECT_EQ(picture.left, expected.left);
    EXPECT_EQ(picture.top, expected.top);
    EXPECT_EQ(picture.right, expected.right);
    EXPECT_EQ(picture.bottom, expected.bottom);
  }

  CSVideoSource Source() const {
    CSVideoSource source{};
    getSource_(&source);
    return source;
  }

  SettingsRegistry settings_;  // emptied before and after; the transport's setting comes after
  HMODULE controller_ = nullptr;
  HMODULE colour_ = nullptr;
  ControllerApi api_{};
  int32_t (*getSource_)(CSVideoSource*) = nullptr;
};

// The rows and the columns of a bitmap in which no pixel differs from `sentinel`.
struct Unwritten {
  int rows = 0;
  int columns = 0;
};
Unwritten UnwrittenLines(const std::vector<uint8_t>& image, int32_t width, int32_t height,
                         int bytes, uint8_t sentinel) {
  std::vector<bool> rowWritten(height), columnWritten(width);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto pixel = image.begin() + (static_cast<size_t>(y) * width + x) * bytes;
      if (std::any_of(pixel, pixel + bytes, [&](uint8_t b) { return b != sentinel; })) {
        rowWritten[y] = true;
        columnWritten[x] = true;
      }
    }
  }
  return {static_cast<int>(std::count(rowWritten.begin(), rowWritten.end(), false)),
          static_cast<int>(std::count(columnWritten.begin(), columnWritten.end(), false))};
}

TEST_P(ControllerOnSimulatedL1, EveryOfferedFormatIsAcceptedAndFilled) {
  constexpr uint8_t kGuard = 0x77;
  constexpr size_t kGuardBytes = 64;
  // Quality is read at open, so each is a session of its own.
  for (const char* storedFormat : {"FAST16", "STILL24"}) {
    SCOPED_TRACE(storedFormat);
    const bool still = std::string(storedFormat).starts_with("STILL");
    settings_.SetText("Color Format", storedFormat, false);
    ASSERT_NO_FATAL_FAILURE(Open());
    const int32_t sizes = api_.GetNumberOfVideoSize();
    ASSERT_EQ(sizes, 5);
    for (int32_t index = 0; index < sizes; ++index) {
      SizeTableEntry row{};
      ASSERT_EQ(api_.GetCCDInformation(index, &row), 1);
      const int32_t width = row.FrameWidth - row.RightMargin - 4;
      const int32_t height = row.FrameHeight - 2;
      for (uint16_t bits : {8, 16, 24}) {
        for (bool zoomIn : {false, true}) {
          SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " x " +
                       std::to_string(bits) + (zoomIn ? " zoomed in" : " zoomed out"));
          const uint32_t control =
              kControlWord | (zoomIn ? kControlZoomIn : 0) | (still ? kControlStill : 0);
          BITMAPINFOHEADER header{40, width, height, 1, bits, 0, 0, 0, 0, 0, control};
          ASSERT_EQ(api_.CheckDestFormat(&header), 1);
          EXPECT_EQ(header.biClrImportant, 0u);
          BITMAPINFOHEADER accepted{};
          ASSERT_EQ(api_.GetDestFormat(&accepted), 1);
          const uint32_t imageBytes = controller::RowStride(width, bits) * height;
          EXPECT_EQ(accepted.biSizeImage, imageBytes);
          BITMAPINFOHEADER described{};
          ASSERT_EQ(api_.InitDestBIHeader(&described), 1);
          EXPECT_EQ(described.biWidth, width);
          EXPECT_EQ(described.biHeight, height);
          EXPECT_EQ(described.biBitCount, bits);
          EXPECT_EQ(described.biSizeImage, imageBytes);

          // The scene is never flat along a whole line, so a line left at the sentinel is one
          // the conversion did not reach.
          constexpr uint8_t kSentinel = 0xA5;
          std::vector<uint8_t> image(imageBytes + kGuardBytes, kGuard);
          std::fill_n(image.begin(), imageBytes, kSentinel);
          ASSERT_EQ(api_.CaptureFromDevice(image.data()), 1);
          const Unwritten unwritten = UnwrittenLines(image, width, height, bits / 8, kSentinel);
          EXPECT_EQ(unwritten.rows, 0);
          EXPECT_EQ(unwritten.columns, 0);
          EXPECT_TRUE(std::all_of(image.begin() + imageBytes, image.end(), [](uint8_t b) {
            return b == kGuard;
          })) << "written past the bitmap";
        }
      }
    }
    ASSERT_EQ(api_.ClosePlugIn(), 1);
  }
}

TEST_P(ControllerOnSimulatedL1, NextOpenStartsFromTheSavedExposure) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const CSVideoSource start = Source();
  BITMAPINFOHEADER header{};
  ASSERT_EQ(api_.InitDestBIHeader(&header), 1);
  std::vector<uint8_t> image(header.biSizeImage);
  // The automatic exposure leaves the camera's defaults within a few frames.
  CSVideoSource reached = start;
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(api_.CaptureFromDevice(image.data()), 1);
    reached = Source();
    if (reached.Shutter != start.Shutter && reached.Gain != start.Gain) break;
  }
  ASSERT_TRUE(reached.Shutter != start.Shutter || reached.Gain != start.Gain)
      << "the exposure never moved, so nothing would show where the next open starts";
  ASSERT_EQ(api_.ClosePlugIn(), 1);
  EXPECT_EQ(settings_.Number("Shutter"), reached.Shutter);
  EXPECT_EQ(settings_.Number("Gain"), reached.Gain);

  ASSERT_NO_FATAL_FAILURE(Open());
  const CSVideoSource reopened = Source();
  EXPECT_EQ(reopened.Shutter, reached.Shutter);
  EXPECT_EQ(reopened.Gain, reached.Gain);
  EXPECT_EQ(reopened.ShutterMin, start.ShutterMin) << "stored settings never move the bounds";
  EXPECT_EQ(reopened.ShutterMax, start.ShutterMax);
  ASSERT_EQ(api_.ClosePlugIn(), 1);
  EXPECT_EQ(api_.ClosePlugIn(), 0);
}

INSTANTIATE_TEST_SUITE_P(L1Tables, ControllerOnSimulatedL1,
                         testing::Values(CameraTable{"FakeQvga", 1, {0, 0, 400, 300}},
                                         CameraTable{"Vga", 0, {0, 0, 640, 480}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::controller_test
