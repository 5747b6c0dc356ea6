// What the capture-window tests share: the driver list with the fake driver at index 3, the fake's
// state, a capture window, message pumping and reading a file back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vfw/tests/fake_driver_state.h"
#include "platform/vfw/vfw.h"
#include "tests/support/scoped_env.h"

namespace lumo::vfw_test {

constexpr WPARAM kFakeIndex = 3;

// Handles everything queued for this thread's windows.
void PumpMessages();

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

// A BMP file split into its parts, as a reader of the format sees them.
struct BmpParts {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  std::vector<RGBQUAD> colours;
  std::vector<uint8_t> rows;  // from bfOffBits to the end of the file
};
std::optional<BmpParts> SplitBmp(const std::vector<uint8_t>& bytes);

BITMAPINFOHEADER FrameHeader(LONG width, LONG height, WORD bits);

// The first `size` bytes of the fake's frame `frame`.
std::vector<uint8_t> FakeFrame(int frame, uint32_t size);

class CaptureWindowTest : public testing::Test {
 protected:
  CaptureWindowTest();
  void SetUp() override;
  void TearDown() override;

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(window_, message, wParam, lParam);
  }
  template <typename Pointer>
  LRESULT Send(UINT message, WPARAM wParam, Pointer* pointer) {
    return SendMessageA(window_, message, wParam, reinterpret_cast<LPARAM>(pointer));
  }
  std::optional<CAPSTATUS> Status();

  test::TempDir folder_;
  test::ScopedEnv drivers_;
  HMODULE fakeModule_ = nullptr;
  FakeDriverState* fake_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace lumo::vfw_test
